#pragma once

#include "bench_line.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace quillnest::bench {

// Keeps the fastest of each benchmark's repetitions: a busy machine only ever adds time, so the
// fastest is the closest to what the code costs. The console report goes to standard error.
class Collector final : public benchmark::ConsoleReporter {
  public:
    Collector();

    void ReportRuns(const std::vector<Run>& runs) override;

    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] double fastest(const std::string& name) const { return m_fastest.at(name); }
    [[nodiscard]] bool measured(const std::string& name) const { return m_fastest.contains(name); }

  private:
    std::map<std::string, double> m_fastest;
    bool m_failed = false;
};

struct Pair {
    const char* name;
    double target;
    // The benchmark whose time is the floor, when it is not this figure's own "/floor".
    const char* floor = nullptr;
};

// Hands the command line to Google Benchmark, with the repetitions of every figure and its floor
// run in a shuffled order, so that a slow spell of a noisy machine falls on both sides instead of
// on one.
void initialize(int argc, char** argv);

template <typename Body>
void add(const std::string& name, Body body) {
    benchmark::RegisterBenchmark(name.c_str(), body)
        ->Repetitions(9)
        ->ComputeStatistics(
            "min",
            [](const std::vector<double>& times) { return *std::ranges::min_element(times); })
        ->ReportAggregatesOnly(true)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

// A figure measured in interleaved rounds, for work whose floor varies more from one moment to
// the next than the work does: each round times one run of `ours` (between an untimed `prepare`
// and `settle`) and one of `floor`, taking turns at going first. Ours and floor are the medians of
// their times, and the ratio is the median of the rounds' ratios, so that a slow spell that falls
// on one round moves neither side alone.
struct Interleaved {
    std::function<void()> prepare;
    std::function<void()> ours;
    std::function<void()> floor;
    // Untimed, right after each run of `ours`: waiting for what it left running, so that none of
    // it falls on the floor's time.
    std::function<void()> settle = [] {
    };
};
Figure interleaved_figure(const std::string& name, double target, int rounds,
                          const Interleaved& work);

// A benchmark program's `main`: runs `run`, and turns anything it throws into a message on
// standard error and a failing status.
int bench_main(int argc, char** argv, int (*run)(int, char**));

// Runs every benchmark registered and prints one BENCH line on standard output for each pair
// whose two sides were measured; false when a benchmark failed.
bool run_pairs(Collector& collector, std::span<const Pair> pairs);

}  // namespace quillnest::bench
