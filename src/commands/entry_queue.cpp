/*
 * Gathers entries into batches of 256, so that the reading and storing threads meet once per batch
 * rather than once per entry.
 */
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
    // Entries not yet sent are void too and are dropped here; the marker voids those already sent.
    m_filling.entries.clear();
    send(Batch{.restart = true, .entries = {}});
}

void EntryQueue::close() {
    send(std::exchange(m_filling, Batch{}));
    m_batches.close();
}

void EntryQueue::send(Batch batch) {
    if (!batch.restart && batch.entries.empty()) {
        return;
    }
    m_batches.push(std::move(batch));
}

std::optional<EntryQueue::Batch> EntryQueue::next(std::optional<Batch>& done) {
    return m_batches.pop(done);
}

void EntryQueue::abandon() {
    m_batches.abandon();
}

}  // namespace quillnest
