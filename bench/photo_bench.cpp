// Photos measured through `dispatch`, each figure beside libvips' own command-line tool doing the
// same resizing, in one process and one run.

#include "app/dispatch.hpp"
#include "bench_diary.hpp"
#include "bench_line.hpp"
#include "collector.hpp"
#include "media/photo_limits.hpp"
#include "sync_folders.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <vips/vips.h>

#include <array>
#include <filesystem>
#include <iostream>
#include <limits>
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

    // Two diaries syncing through copies of one folder, as two computers do: an entry showing a
    // new photo written on one, a pass there, the carrier's copy, and a pass on the other until
    // the photo is stored there. Adding the photo is `photo_add_12mp`'s and is left out.
    auto writer = open_diary(workspace.diary("sync-writer"), {}, production_argon2_cost);
    writer->photo_decoder = PhotoDecoder(QUILLNEST_PHOTO_DECODER);
    const fs::path writer_folder = workspace.file("sync-folder-writer");
    fs::create_directories(writer_folder);
    checked(dispatch(*writer, "set_sync_folder", std::string_view(folder_args(writer_folder))));
    const std::string writer_id = config_of(*writer).device_id;
    // A first entry, so that the writer's device folder is there for the reader to join from.
    checked(dispatch(*writer, "create_entry",
                     std::string_view(R"({"req": {"title": "起点", "content": "第一篇"}})")));
    checked(dispatch(*writer, "sync_now", std::string_view("{}")));
    const fs::path reader_folder = workspace.file("sync-folder-reader");
    fs::create_directories(sync_root(reader_folder));
    fs::copy_file(sync_root(writer_folder) / "diary.json", sync_root(reader_folder) / "diary.json");
    carry(writer_folder, reader_folder, writer_id);
    auto reader = open_diary(workspace.diary("sync-reader"), {}, production_argon2_cost);
    checked(dispatch(*reader, "set_sync_folder", std::string_view(folder_args(reader_folder))));
    // Compacting comes once in many passes and is not part of carrying one photo.
    writer->sync_limits.compact_after_files = std::numeric_limits<std::size_t>::max();
    writer->sync_limits.compact_after_bytes = std::numeric_limits<std::uintmax_t>::max();
    std::string entry;
    std::string id;
    const auto add_one = [&] {
        id = nlohmann::json::parse(
            checked(dispatch(*writer, "add_photo", std::string_view(add_args))))["id"];
        entry = nlohmann::json{{"req", {{"title", "照片"}, {"content", "![](media:" + id + ")"}}}}
                    .dump();
    };
    const auto carry_one = [&] {
        checked(dispatch(*writer, "create_entry", std::string_view(entry)));
        checked(dispatch(*writer, "sync_now", std::string_view("{}")));
        carry(writer_folder, reader_folder, writer_id);
        checked(dispatch(*reader, "sync_now", std::string_view("{}")));
        if (!reader->photos.holds(id)) {
            throw std::runtime_error("the photo did not arrive");
        }
    };
    // One photo carried before measuring, so that the floor moves the bytes ours moves.
    add_one();
    carry_one();
    const std::string display = read_whole(reader->photos.folder() / id);
    const std::string thumbnail = read_whole(reader->photos.folder() / (id + ".thumb"));

    // The floor moves the same bytes the plainest way: the two copies put in place in one
    // folder as one file, copied to another, and put in place there as two files.
    const fs::path floor_from = workspace.file("sync-floor-from");
    const fs::path floor_to = workspace.file("sync-floor-to");
    const fs::path floor_media = workspace.file("sync-floor-media");
    for (const fs::path& folder : {floor_from, floor_to, floor_media}) {
        fs::create_directories(folder);
    }
    long long serial = 0;
    const std::string carried = display + thumbnail;
    const auto floor_one = [&] {
        const std::string name = std::to_string(++serial);
        write_flushed(floor_from, name, carried);
        fs::copy_file(floor_from / name, floor_to / name);
        write_flushed(floor_media, name, display);
        write_flushed(floor_media, name + ".thumb", thumbnail);
    };

    if (!run_pairs(collector, pairs)) {
        return 1;
    }
    // Both sides are a few flushed files, whose time on this machine's disk varies more between
    // moments than the work does: measured in interleaved rounds. A flush now and then takes
    // several times its usual time, and a round it falls on reads far off either way (0.8 or 3.7
    // where most read 2 to 2.5, with other writes on the disk); 45 rounds keep a few such rounds
    // from moving the median.
    constexpr int sync_photo_rounds = 45;
    std::cout << bench_line(interleaved_figure(
                     "sync_photo", 3.00, sync_photo_rounds,
                     {.prepare = add_one, .ours = carry_one, .floor = floor_one}))
              << '\n';
    return 0;
}

}  // namespace

}  // namespace quillnest::bench

int main(int argc, char** argv) {
    return quillnest::bench::bench_main(argc, argv, quillnest::bench::run);
}
