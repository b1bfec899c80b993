/*
 * Decides when this device's files give way to one snapshot and, once send() has written it,
 * removes what it replaces.
 */
#include "media/photo_use.hpp"
#include "sync/pass.hpp"

#include <system_error>

namespace quillnest {

namespace fs = std::filesystem;

bool SyncPass::compaction_due(const std::vector<FoundFile>& own) const {
    std::size_t changes = 0;
    std::uintmax_t bytes = 0;
    for (const FoundFile& file : own) {
        if (file.name.kind == SyncFileKind::Snapshot) {
            changes = 0;
            bytes = 0;
        } else {
            ++changes;
            std::error_code ignored;
            bytes += fs::file_size(file.path, ignored);
        }
    }
    // The one added is the file this pass would write next: with a limit of 10, nine changes since
    // the last snapshot make that file a snapshot.
    return m_snapshot_due || changes + 1 >= m_deps.limits.compact_after_files ||
           bytes >= m_deps.limits.compact_after_bytes;
}

Result<void> SyncPass::compact_after(const std::vector<FoundFile>& own,
                                     const SyncFileName& snapshot,
                                     const std::vector<SyncRecord>& records) {
    for (const FoundFile& file : own) {
        if (file.name.sequence < snapshot.sequence) {
            TRY(m_folder.remove(file.path));
        }
    }
    TRY(m_photos.compact(photos_referred_to(records)));
    auto connection = m_deps.db.lock();
    // Forgotten last: a file left behind by a failed removal still matches its tag, so
    // take_new_id_if_copied() does not see a copy.
    return sync_store::forget_written(connection, snapshot.sequence);
}

}  // namespace quillnest
