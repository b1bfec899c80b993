#include "commands/entry_queue.hpp"

#include <utility>

namespace quillnest {

void EntryQueue::entry(DiaryEntry entry) {
    m_filling.entries.push_back(std::move(entry));
    if (m_filling.entries.size() == batch_size) {
        send(std::exchange(m_filling, Batch{}));
    }
}

void EntryQueue::restart() {
    m_filling.entries.clear();
    send(Batch{.restart = true, .entries = {}});
}

void EntryQueue::close() {
    send(std::exchange(m_filling, Batch{}));
    const std::scoped_lock lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}

void EntryQueue::send(Batch batch) {
    if (!batch.restart && batch.entries.empty()) {
        return;
    }
    // Freed once the lock is let go.
    std::vector<Batch> spent;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_abandoned || m_batches.size() < batches_held; });
    spent.swap(m_spent);
    if (m_abandoned) {
        return;
    }
    m_batches.push_back(std::move(batch));
    m_changed.notify_all();
}

std::optional<EntryQueue::Batch> EntryQueue::next(std::optional<Batch>& done) {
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

void EntryQueue::abandon() {
    const std::scoped_lock lock(m_mutex);
    m_abandoned = true;
    m_batches.clear();
    m_changed.notify_all();
}

}  // namespace quillnest
