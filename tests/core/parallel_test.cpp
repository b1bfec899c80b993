/*
 * Checks how parallel_for shares out indices among workers and how it passes on an exception. The
 * callbacks run on several threads at once and record what they see in atomics or under a mutex,
 * and the test thread reads the results after parallel_for has returned or thrown.
 */
#include "base/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quillnest {
namespace {

// Around the lengths of the runs the indices are handed out in, and well past them.
TEST(Parallel, EveryIndexIsDoneOnceAndEachWorkerStaysOnOneThread) {
    struct Case {
        std::size_t count;
        std::size_t threads;
    };
    // clang-format off
    const std::vector<Case> cases{
        {0, 4}, {1, 4}, {15, 4}, {16, 4}, {17, 4}, {33, 2}, {1000, 1}, {1000, 3}, {1000, 8},
        {1000, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " on " + std::to_string(c.threads));
        std::vector<std::atomic<int>> done(c.count);
        // Asking for 0 threads still has to do the work, as worker 0.
        const std::size_t workers = std::max<std::size_t>(c.threads, 1);
        std::vector<std::thread::id> thread_of(workers);
        std::mutex lock;
        std::atomic<bool> worker_moved{false};
        std::atomic<bool> worker_beyond{false};
        parallel_for(c.count, c.threads, [&](std::size_t worker, std::size_t index) {
            done[index].fetch_add(1);
            // Leaves before thread_of is indexed, which would be out of bounds for such a worker;
            // the flag reports it instead.
            if (worker >= workers) {
                worker_beyond = true;
                return;
            }
            const std::scoped_lock hold(lock);
            // A default thread id stands for no thread, so this is the worker's first call.
            if (thread_of[worker] == std::thread::id{}) {
                thread_of[worker] = std::this_thread::get_id();
            } else if (thread_of[worker] != std::this_thread::get_id()) {
                worker_moved = true;
            }
        });
        for (std::size_t index = 0; index < c.count; ++index) {
            EXPECT_EQ(done[index].load(), 1) << index;
        }
        EXPECT_FALSE(worker_beyond);
        EXPECT_FALSE(worker_moved);
    }
}

TEST(Parallel, AFailureStopsTheOthersAndIsThrownOnceAllHaveStopped) {
    constexpr std::size_t count = 10'000;
    std::atomic<int> running{0};
    std::atomic<std::size_t> calls{0};
    try {
        parallel_for(count, 4, [&](std::size_t, std::size_t index) {
            ++running;
            ++calls;
            // Slow enough that the others could not finish all the work before the failure.
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            // Comes before the throw so that the failing call is counted out too; otherwise
            // running could not return to 0.
            --running;
            if (index == 100) {
                throw std::runtime_error("index 100");
            }
        });
        ADD_FAILURE() << "the failure was not thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "index 100");
    }
    // A value above 0 would mean that a callback was still running when the exception reached the
    // caller.
    EXPECT_EQ(running.load(), 0);
    EXPECT_LT(calls.load(), count / 2);
}

}  // namespace
}  // namespace quillnest
