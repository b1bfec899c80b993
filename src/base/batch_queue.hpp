#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace quillnest {

// Batches on their way from the thread that makes them to the thread that takes them. There is
// room for `room` batches, so a slow taker holds the maker back instead of letting the whole
// work pile up in memory. The batches the taker is done with go back to be freed on the maker's
// thread, where they were made: memory freed on another thread than the one that took it goes
// back to glibc through the maker's arena, under its lock, and holds up the maker meanwhile.
template <typename Batch>
class BatchQueue {
  public:
    explicit BatchQueue(std::size_t room) : m_room(room) {}

    // The maker's side: waits while the taker is `room` batches behind. Once the queue is
    // abandoned the batch is dropped at once, so that the maker never waits again.
    void push(Batch&& batch) {
        // Freed here once the lock is let go: the batch, when dropped, and those given back.
        std::vector<Batch> spent;
        std::optional<Batch> dropped;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return abandoned() || m_batches.size() < m_room; });
        spent.swap(m_spent);
        if (abandoned()) {
            dropped = std::move(batch);
            return;
        }
        m_batches.push_back(std::move(batch));
        m_changed.notify_all();
    }
    // No more batches will come.
    void close() {
        const std::scoped_lock lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

    // The taker's side: the next batch, waiting for it; nothing once the queue is closed and
    // every batch taken. The batch before, when there is one, is given back at once.
    std::optional<Batch> pop(std::optional<Batch>& done) {
        std::unique_lock lock(m_mutex);
        if (done) {
            m_spent.push_back(std::move(*done));
            done.reset();
        }
        m_changed.wait(lock, [&] { return m_closed || !m_batches.empty(); });
        if (m_batches.empty()) {
            return std::nullopt;
        }
        Batch batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_changed.notify_all();
        return batch;
    }
    // The taker takes no more: the batches waiting are dropped, and so is every batch made
    // from now on.
    void abandon() {
        const std::scoped_lock lock(m_mutex);
        m_abandoned.store(true, std::memory_order_relaxed);
        m_batches.clear();
        m_changed.notify_all();
    }
    // Asked by the maker between batches, so that it makes no more once they would be dropped.
    [[nodiscard]] bool abandoned() const { return m_abandoned.load(std::memory_order_relaxed); }

  private:
    const std::size_t m_room;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_batches;
    std::vector<Batch> m_spent;
    bool m_closed = false;
    std::atomic<bool> m_abandoned{false};
};

}  // namespace quillnest
