/*
 * Turns benchmark timings into BENCH lines by two routes. Registered benchmarks report to a
 * Collector, which stores a time in seconds per name, and run_pairs looks both sides of a pair up
 * there once the run is over. interleaved_figure bypasses the library and the Collector, timing
 * two callables itself and returning a Figure for the caller to print.
 */
#include "collector.hpp"

#include "bench_line.hpp"

#include <chrono>
#include <exception>
#include <iostream>

namespace quillnest::bench {

Collector::Collector() : ConsoleReporter(OO_None) {
    // Keeps the console table out of standard output, where run_pairs prints its lines.
    SetOutputStream(&std::cerr);
    SetErrorStream(&std::cerr);
}

void Collector::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) {
            m_failed = true;
        }
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
            // The adjusted time is in the run's own unit, so 250 with a multiplier of 1000 is
            // stored as 0.25 seconds. function_name leaves out suffixes such as the repetition
            // count, so the key is the name as registered.
            m_fastest[run.run_name.function_name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
}

void initialize(int argc, char** argv) {
    // Kept for the whole run, in case the library holds on to the arguments it was given.
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    static std::vector<char*> arguments;
    arguments.assign(argv, argv + argc);
    // Goes right after the program name, so a flag given by the user is parsed later and wins.
    arguments.insert(arguments.begin() + 1, interleave.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
}

bool run_pairs(Collector& collector, std::span<const Pair> pairs) {
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    if (collector.failed()) {
        return false;
    }
    for (const Pair& pair : pairs) {
        const std::string name(pair.name);
        const std::string floor = pair.floor != nullptr ? pair.floor : name + "/floor";
        // A command-line filter can leave a side without a time, and fastest would throw for it.
        if (!collector.measured(name + "/ours") || !collector.measured(floor)) {
            continue;
        }
        std::cout << bench_line({.name = name,
                                 .ours = collector.fastest(name + "/ours"),
                                 .floor = collector.fastest(floor),
                                 .target = pair.target})
                  << '\n';
    }
    return true;
}

Figure interleaved_figure(const std::string& name, double target, int rounds,
                          const Interleaved& work) {
    const auto timed = [](const std::function<void()>& body) {
        const auto start = std::chrono::steady_clock::now();
        body();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Sorts its own copy; an even count averages the middle two. It needs at least one value, so
    // rounds must be positive.
    const auto median = [](std::vector<double> values) {
        std::ranges::sort(values);
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    };
    std::vector<double> ours;
    std::vector<double> floors;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        double mine = 0;
        double floor = 0;
        if (round % 2 == 0) {
            work.prepare();
            mine = timed(work.ours);
            work.settle();
            floor = timed(work.floor);
        } else {
            floor = timed(work.floor);
            work.prepare();
            mine = timed(work.ours);
            work.settle();
        }
        ours.push_back(mine);
        floors.push_back(floor);
        ratios.push_back(mine / floor);
    }
    // Times of 2, 4, 9 over floors of 1, 4, 3 give ratios 2, 1, 3 and so report 2, not the
    // medians' 4/3.
    return {.name = name,
            .ours = median(ours),
            .floor = median(floors),
            .target = target,
            .unit = Unit::Seconds,
            .ratio = median(ratios)};
}

int bench_main(int argc, char** argv, int (*run)(int, char**)) {
    // Catching here unwinds run first, so its locals are destroyed before the program exits.
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "bench: " << error.what() << '\n';
        return 1;
    }
}

}  // namespace quillnest::bench
