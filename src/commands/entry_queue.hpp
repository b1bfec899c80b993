#pragma once

#include "base/batch_queue.hpp"
#include "models/import_document.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace quillnest {

// Entries handed from the thread that reads an import document to the thread that stores them,
// a batch at a time, through a `BatchQueue`.
class EntryQueue final : public EntrySink {
  public:
    struct Batch {
        // Every entry of the batches before this one is void.
        bool restart = false;
        std::vector<DiaryEntry> entries;
    };

    // The reader's side.
    void entry(DiaryEntry entry) override;
    void restart() override;
    // No more entries will come.
    void close();

    // The writer's side: the next batch, waiting for it; nothing once the queue is closed and
    // every batch taken. The batch before, when there is one, is given back at once.
    std::optional<Batch> next(std::optional<Batch>& done);
    // The writer stops taking batches: from now on the reader's entries are dropped at once,
    // so it never waits for room again and runs to the end of the document.
    void abandon();

  private:
    static constexpr std::size_t batch_size = 256;
    static constexpr std::size_t batches_held = 32;

    void send(Batch batch);

    Batch m_filling;
    BatchQueue<Batch> m_batches{batches_held};
};

}  // namespace quillnest
