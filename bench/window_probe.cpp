// Starts a windowed program under the current X display and watches the screen.
//
//   window_probe reference <frame file> <settle seconds> -- <program> [args...]
//     waits until the program has settled, keeps the screen in <frame file> and stops it.
//   window_probe measure <frame file> <idle seconds> -- <program> [args...]
//     prints "ready_ms=<start to the screen matching the kept frame> first_drawn_ms=<start to
//     the first change on the screen>", then after the idle
//     time "rss_kb=<n> pss_kb=<n>" summed over the program and every process it started.
//
// The same watch serves the app and the floor window, so both are timed the same way.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A caret may blink in the settled frame; anything larger is a frame not yet drawn.
constexpr std::size_t tolerated_pixels = 200;

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

std::vector<std::uint32_t> grab(Display* display) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    const std::unique_ptr<XImage, ImageDestroyer> image(
        XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
    // Xvfb at depth 24 keeps 32 bits a pixel, so rows are copied as they are.
    const auto width = static_cast<std::size_t>(attributes.width);
    std::vector<std::uint32_t> pixels(width * static_cast<std::size_t>(attributes.height));
    for (int y = 0; y < attributes.height; ++y) {
        std::memcpy(&pixels[static_cast<std::size_t>(y) * width],
                    image->data + (static_cast<std::ptrdiff_t>(y) * image->bytes_per_line),
                    width * sizeof(std::uint32_t));
    }
    return pixels;
}

std::size_t differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) {
        return a.size() + b.size();
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        count += a[i] != b[i] ? 1 : 0;
    }
    return count;
}

pid_t start(char** command) {
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execvp(command[0], command);
        _exit(127);
    }
    setpgid(child, child);
    return child;
}

void stop(pid_t group) {
    kill(-group, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(-group, SIGKILL);
    while (waitpid(-group, nullptr, 0) > 0) {
    }
}

std::uint64_t field_kb(const std::string& text, const std::string& name) {
    const auto at = text.find("\n" + name + ":");
    if (at == std::string::npos) {
        return 0;
    }
    return std::stoull(text.substr(at + name.size() + 2));
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << "\n" << file.rdbuf();
    return text.str();
}

// Every process in the program's process group: the app and the web processes it started. The
// resident size comes from "status", which anyone may read. The proportional size needs
// "smaps_rollup", which only root may read of the app, since it makes itself undumpable; for a
// process it cannot read, its resident size stands in.
std::pair<std::uint64_t, std::uint64_t> memory_kb(pid_t group) {
    std::uint64_t rss = 0;
    std::uint64_t pss = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = std::stoi(name);
        if (getpgid(pid) != group) {
            continue;
        }
        const std::uint64_t resident = field_kb(read_text(entry.path() / "status"), "VmRSS");
        const std::string rollup = read_text(entry.path() / "smaps_rollup");
        rss += resident;
        pss += rollup.find("\nPss:") != std::string::npos ? field_kb(rollup, "Pss") : resident;
    }
    return {rss, pss};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
        std::cerr << "usage: window_probe reference|measure <frame file> <seconds> -- <program> "
                     "[args...]\n";
        return 2;
    }
    const std::string mode = argv[1];
    const std::filesystem::path frame_file = argv[2];
    const auto seconds = std::chrono::duration<double>(std::stod(argv[3]));
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::cerr << "window_probe: no display\n";
        return 1;
    }
    const auto blank = grab(display.get());

    if (mode == "reference") {
        const pid_t group = start(&argv[5]);
        std::this_thread::sleep_for(seconds);
        const auto frame = grab(display.get());
        stop(group);
        std::ofstream out(frame_file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(frame.data()),
                  static_cast<std::streamsize>(frame.size() * sizeof(std::uint32_t)));
        return differing(frame, blank) > tolerated_pixels ? 0 : 1;
    }

    std::vector<std::uint32_t> reference(std::filesystem::file_size(frame_file) /
                                         sizeof(std::uint32_t));
    std::ifstream in(frame_file, std::ios::binary);
    in.read(reinterpret_cast<char*>(reference.data()),
            static_cast<std::streamsize>(reference.size() * sizeof(std::uint32_t)));

    if (differing(reference, blank) <= tolerated_pixels) {
        std::cerr << "window_probe: the kept frame is the empty screen\n";
        return 1;
    }
    const auto began = Clock::now();
    const pid_t group = start(&argv[5]);
    const auto deadline = began + std::chrono::seconds(30);
    std::chrono::duration<double, std::milli> first_drawn{};
    for (;;) {
        const auto frame = grab(display.get());
        if (first_drawn.count() == 0 && differing(frame, blank) > tolerated_pixels) {
            first_drawn = Clock::now() - began;
        }
        if (differing(frame, reference) <= tolerated_pixels) {
            break;
        }
        if (Clock::now() > deadline) {
            stop(group);
            std::cerr << "window_probe: the program never drew the kept frame\n";
            return 1;
        }
    }
    const std::chrono::duration<double, std::milli> ready = Clock::now() - began;
    std::cout << "ready_ms=" << ready.count() << " first_drawn_ms=" << first_drawn.count()
              << std::endl;
    std::this_thread::sleep_for(seconds);
    const auto [rss, pss] = memory_kb(group);
    std::cout << "rss_kb=" << rss << " pss_kb=" << pss << std::endl;
    stop(group);
    return 0;
}
