#include "crypto/aes_gcm.hpp"
#include "sync/pass.hpp"

#include <limits>

namespace quillnest {

// A file in this device's own folder that it did not write means the diary was copied to
// another machine (a restored backup, a copied data directory) and both go on writing: this
// copy takes a new id, and reads the old one's files as another device's.
Result<void> SyncPass::take_new_id_if_copied() {
    const std::vector<FoundFile> own = m_folder.files(m_config.device_id);
    if (own.empty()) {
        return {};
    }
    const auto written = TRY([&] {
        auto connection = m_deps.db.lock();
        return sync_store::written_tags(connection);
    }());
    for (const FoundFile& file : own) {
        // The tag is all that is compared, and the end of a file is all it takes to read
        // it: this device's snapshot is the size of the whole diary.
        auto end = m_folder.read_last(file.path, AesGcm::tag_bytes);
        if (!end) {
            continue;
        }
        const auto tag = written.find(file.name.sequence);
        if (tag != written.end() && tag->second == file_tag(*end)) {
            continue;
        }
        auto connection = m_deps.db.lock();
        const std::string old_id = m_config.device_id;
        return connection.transaction([&]() -> Result<void> {
            SyncConfig config = TRY(sync_store::read_config(connection));
            config.device_id = new_device_id();
            config.next_sequence = 1;
            TRY(sync_store::write_config(connection, config));
            TRY(sync_store::forget_written(connection, std::numeric_limits<std::int64_t>::max()));
            TRY(sync_store::mark_all_pending(connection));
            TRY(sync_store::write_device(
                connection,
                {.device_id = old_id, .device_name = "", .last_seen_at = "", .applied = 0}));
            m_config = std::move(config);
            m_snapshot_due = true;
            return {};
        });
    }
    return {};
}

}  // namespace quillnest
