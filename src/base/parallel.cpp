/*
 * Finds how many cores the process may use and spreads the calls for a range of indexes over
 * threads. The calling thread works as worker 0 beside the helpers, and they all take runs of
 * indexes from one shared counter until it passes `count` or a call has thrown. The first
 * exception is thrown again to the caller once the helpers have ended.
 */
#include "base/parallel.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quillnest {

namespace {

// Small enough to share the work out evenly, large enough that the counter is rarely touched.
constexpr std::size_t run_length = 16;

}  // namespace

std::size_t usable_cores() {
    // The machine's count overstates it when the process is held to some of the cores.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        return std::max(1, CPU_COUNT(&allowed));
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

void parallel_for(std::size_t count, std::size_t threads,
                  const std::function<void(std::size_t worker, std::size_t index)>& work) {
    // Rounded up: 40 items make 3 runs, so 8 threads asked for become 3.
    const std::size_t runs = (count + run_length - 1) / run_length;
    threads = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(runs, 1));
    if (threads == 1) {
        for (std::size_t index = 0; index < count; ++index) {
            work(0, index);
        }
        return;
    }

    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr first_failure;
    std::mutex failure_lock;
    // An exception leaving a thread's function would end the process, so it is kept here instead.
    // Other workers notice `failed` only between runs.
    const auto take_runs = [&](std::size_t worker) {
        try {
            while (!failed.load(std::memory_order_relaxed)) {
                const std::size_t start = next.fetch_add(run_length, std::memory_order_relaxed);
                if (start >= count) {
                    return;
                }
                const std::size_t end = std::min(count, start + run_length);
                for (std::size_t index = start; index < end; ++index) {
                    work(worker, index);
                }
            }
        } catch (...) {
            const std::scoped_lock hold(failure_lock);
            if (!first_failure) {
                first_failure = std::current_exception();
            }
            failed.store(true, std::memory_order_relaxed);
        }
    };
    {
        // The helpers are joined at the end of this block, so `first_failure` can be read after it
        // without the lock.
        std::vector<std::jthread> helpers;
        helpers.reserve(threads - 1);
        for (std::size_t i = 1; i < threads; ++i) {
            try {
                helpers.emplace_back(take_runs, i);
            } catch (const std::system_error&) {
                // Fewer threads than asked for still do all the work.
                break;
            }
        }
        take_runs(0);
    }
    if (first_failure) {
        std::rethrow_exception(first_failure);
    }
}

}  // namespace quillnest
