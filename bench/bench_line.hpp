#pragma once

#include <string>

namespace quillnest::bench {

// One figure beside its floor. A target of zero means the figure is only reported.
struct Figure {
    std::string name;
    double ours_seconds;
    double floor_seconds;
    double target;
};

// "BENCH <name> ours=<value><unit> floor=<value><unit> ratio=<ours/floor> target=<max ratio>"
std::string bench_line(const Figure& figure);

}  // namespace quillnest::bench
