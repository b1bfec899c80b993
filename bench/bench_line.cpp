/*
 * Turns a figure into the one line of text printed for it. The figure's unit picks one formatter
 * for both ours and floor, and the formatter picks a scale from the size of each value, so the two
 * sides of a line can carry different suffixes.
 */
#include "bench_line.hpp"

#include <array>
#include <cstdio>

namespace quillnest::bench {

namespace {

std::string duration_text(double seconds) {
    std::array<char, 32> text{};
    if (seconds >= 1.0) {
        static_cast<void>(std::snprintf(text.data(), text.size(), "%.3fs", seconds));
    } else if (seconds >= 1e-3) {
        // 0.0125 seconds lands here and reads "12.500ms".
        static_cast<void>(std::snprintf(text.data(), text.size(), "%.3fms", seconds * 1e3));
    } else {
        static_cast<void>(std::snprintf(text.data(), text.size(), "%.2fus", seconds * 1e6));
    }
    return text.data();
}

// Decimal units, as the page's size is given.
std::string size_text(double bytes) {
    std::array<char, 32> text{};
    if (bytes >= 1e6) {
        static_cast<void>(std::snprintf(text.data(), text.size(), "%.2fMB", bytes / 1e6));
    } else if (bytes >= 1e3) {
        static_cast<void>(std::snprintf(text.data(), text.size(), "%.1fKB", bytes / 1e3));
    } else {
        static_cast<void>(std::snprintf(text.data(), text.size(), "%.0fB", bytes));
    }
    return text.data();
}

}  // namespace

std::string bench_line(const Figure& figure) {
    std::array<char, 64> tail{};
    // The division is done even when a ratio is given, since value_or's argument is evaluated
    // first; with doubles a zero floor yields infinity or NaN instead of trapping.
    const double ratio = figure.ratio.value_or(figure.ours / figure.floor);
    if (figure.target > 0) {
        static_cast<void>(std::snprintf(tail.data(), tail.size(), "ratio=%.2f target=%.2f", ratio,
                                        figure.target));
    } else {
        static_cast<void>(
            std::snprintf(tail.data(), tail.size(), "ratio=%.2f target=report", ratio));
    }
    const auto shown = figure.unit == Unit::Bytes ? size_text : duration_text;
    return "BENCH " + figure.name + " ours=" + shown(figure.ours) +
           " floor=" + shown(figure.floor) + " " + tail.data();
}

}  // namespace quillnest::bench
