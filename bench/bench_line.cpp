#include "bench_line.hpp"

#include <array>
#include <cstdio>

namespace quillnest::bench {

namespace {

std::string duration_text(double seconds) {
    std::array<char, 32> text{};
    if (seconds >= 1.0) {
        std::snprintf(text.data(), text.size(), "%.3fs", seconds);
    } else if (seconds >= 1e-3) {
        std::snprintf(text.data(), text.size(), "%.3fms", seconds * 1e3);
    } else {
        std::snprintf(text.data(), text.size(), "%.2fus", seconds * 1e6);
    }
    return text.data();
}

}  // namespace

std::string bench_line(const Figure& figure) {
    std::array<char, 64> tail{};
    const double ratio = figure.ours_seconds / figure.floor_seconds;
    if (figure.target > 0) {
        std::snprintf(tail.data(), tail.size(), "ratio=%.2f target=%.2f", ratio, figure.target);
    } else {
        std::snprintf(tail.data(), tail.size(), "ratio=%.2f target=report", ratio);
    }
    return "BENCH " + figure.name + " ours=" + duration_text(figure.ours_seconds) +
           " floor=" + duration_text(figure.floor_seconds) + " " + tail.data();
}

}  // namespace quillnest::bench
