// Photos measured through `dispatch`, each figure beside libvips' own command-line tool doing the
// same resizing, in one process and one run.

#include "bench_diary.hpp"
#include "bench_line.hpp"
#include "collector.hpp"
#include "lib/dispatch.hpp"
#include "media/photo_limits.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <vips/vips.h>

#include <array>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace quillnest::bench {

namespace {

namespace fs = std::filesystem;

constexpr std::array pairs{
    Pair{"photo_add_12mp", 1.50},
};

struct ImageUnref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, ImageUnref>;

// Runs one libvips operation that makes an image.
template <typename Operation>
Image made(Operation operation) {
    VipsImage* image = nullptr;
    if (operation(&image) != 0) {
        throw std::runtime_error(std::string("libvips: ") + vips_error_buffer());
    }
    return Image(image);
}

// A 4000 by 3000 photo as a camera writes one: fine detail everywhere, JPEG at quality 90, a
// few megabytes.
void write_camera_photo(const fs::path& file) {
    std::array<Image, 3> bands;
    for (Image& band : bands) {
        const Image raw = made([](VipsImage** out) {
            return vips_gaussnoise(out, 4000, 3000, "sigma", 40.0, "mean", 128.0, nullptr);
        });
        band = made([&](VipsImage** out) { return vips_gaussblur(raw.get(), out, 1.5, nullptr); });
    }
    std::array<VipsImage*, 3> inputs{bands[0].get(), bands[1].get(), bands[2].get()};
    const Image colour =
        made([&](VipsImage** out) { return vips_bandjoin(inputs.data(), out, 3, nullptr); });
    const Image photo =
        made([&](VipsImage** out) { return vips_cast_uchar(colour.get(), out, nullptr); });
    if (vips_jpegsave(photo.get(), file.c_str(), "Q", 90, nullptr) != 0) {
        throw std::runtime_error(std::string("libvips: ") + vips_error_buffer());
    }
}

// Runs a program found on the PATH and waits for it; a failure ends the run.
void run_program(std::vector<std::string> arguments) {
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    pointers.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(arguments[0] + " failed");
    }
}

int run(int argc, char** argv) {
    initialize(argc, argv);
    if (VIPS_INIT(argv[0]) != 0) {
        throw std::runtime_error("libvips did not start");
    }
    const Workspace workspace;
    Collector collector;

    std::cerr << "Making a 12-megapixel photo...\n";
    const fs::path photo = workspace.file("camera.jpg");
    write_camera_photo(photo);

    auto diary = open_diary(workspace.diary("photos"), {}, production_argon2_cost);
    diary->photo_decoder = PhotoDecoder(QUILLNEST_PHOTO_DECODER);
    const std::string add_args = nlohmann::json{{"path", photo.string()}}.dump();
    add("photo_add_12mp/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                checked(dispatch(*diary, "add_photo", std::string_view(add_args))));
        }
    });

    // The floor: the same two copies from the same file, each by a run of libvips' own tool, the
    // metadata stripped and at the same quality.
    const std::string display_size = std::to_string(photo_display_side);
    const std::string thumbnail_size = std::to_string(photo_thumbnail_side);
    const std::string display_out = (workspace.file("display.jpg").string() + "[Q=85,strip]");
    const std::string thumbnail_out = (workspace.file("thumb.jpg").string() + "[Q=85,strip]");
    add("photo_add_12mp/floor", [&](benchmark::State& state) {
        for (auto _ : state) {
            run_program(
                {"vipsthumbnail", photo.string(), "--size", display_size + ">", "-o", display_out});
            run_program({"vipsthumbnail", photo.string(), "--size", thumbnail_size + ">", "-o",
                         thumbnail_out});
        }
    });

    return run_pairs(collector, pairs) ? 0 : 1;
}

}  // namespace

}  // namespace quillnest::bench

int main(int argc, char** argv) {
    return quillnest::bench::bench_main(argc, argv, quillnest::bench::run);
}
