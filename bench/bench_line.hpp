#pragma once

#include <optional>
#include <string>

namespace quillnest::bench {

enum class Unit { Seconds, Bytes };

// One figure beside its floor, both in `unit`. A target of zero means the figure is only reported.
struct Figure {
    std::string name;
    double ours;
    double floor;
    double target;
    Unit unit = Unit::Seconds;
    // The ratio shown, when it is not ours over floor (a median of ratios, say).
    std::optional<double> ratio = std::nullopt;
};

// "BENCH <name> ours=<value><unit> floor=<value><unit> ratio=<ours/floor> target=<max ratio>"
std::string bench_line(const Figure& figure);

}  // namespace quillnest::bench
