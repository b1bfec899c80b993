#include "sync/pass.hpp"
#include "sync/record_codec.hpp"

namespace quillnest {

Result<void> SyncPass::send() {
    std::vector<SyncRecord> pending;
    std::vector<SyncRecord> records;
    const std::vector<FoundFile> own = m_folder.files(m_config.device_id);
    const bool compact = compaction_due(own);
    {
        auto connection = m_deps.db.lock();
        auto done = connection.with_entries(
            m_deps.data_key, Access::Read, [&](const EntryColumns& columns) -> Result<void> {
                pending =
                    TRY(sync_store::read_records(connection, columns, sync_store::Which::Pending));
                if (compact) {
                    records =
                        TRY(sync_store::read_records(connection, columns, sync_store::Which::All));
                }
                return {};
            });
        TRY(done);
    }
    if (!compact && pending.empty()) {
        return {};
    }
    SyncPayload payload{.device_name = m_config.device_name,
                        .written_at = rfc3339_utc(m_deps.clock.now()),
                        .records = compact ? std::move(records) : pending,
                        .applied = {}};
    if (compact) {
        for (const auto& [id, device] : m_devices) {
            payload.applied.emplace(id, device.applied);
        }
    }
    // The photos go first, so that a device reading the file finds them the sooner.
    TRY(m_photos.publish(payload.records, m_problems));
    const std::string plaintext = encode_payload(payload);
    // Every device refuses to read a file above the limit, so none is written; the seal adds
    // its nonce and tag.
    constexpr std::size_t seal_room = 64;
    if (plaintext.size() + seal_room > m_deps.limits.largest_file) {
        return AppError::sync_folder_unavailable(
            "要写入的同步文件有 " + std::to_string(plaintext.size() >> 20U) + " MB，超过上限 " +
            std::to_string(m_deps.limits.largest_file >> 20U) + " MB");
    }
    const auto [name, sealed] =
        TRY(seal_next(compact ? SyncFileKind::Snapshot : SyncFileKind::Change, plaintext));
    TRY(m_folder.write(m_config.device_id, name, sealed));
    // The records are marked sent with the end of the pass, once the file is on the disk.
    m_counts.sent = static_cast<std::int64_t>(pending.size());
    m_sent = std::move(pending);
    if (compact) {
        TRY(compact_after(own, name, payload.records));
    }
    return {};
}

// Seals the payload under the next number of this device's sequence, taking the number for
// good together with the tag of what is sealed under it: a file written under it and then
// lost to a crash leaves a gap, never two files under one name. One transaction, because
// each commit waits for the disk.
Result<std::pair<SyncFileName, std::string>> SyncPass::seal_next(SyncFileKind kind,
                                                                 std::string_view plaintext) {
    auto connection = m_deps.db.lock();
    SyncFileName name{.sequence = 0, .kind = kind};
    std::string sealed;
    auto reserved = connection.transaction([&]() -> Result<void> {
        SyncConfig config = TRY(sync_store::read_config(connection));
        name.sequence = config.next_sequence++;
        sealed = TRY(seal_file(
            m_key, file_associated_data(m_config.diary_id, m_config.device_id, name), plaintext));
        TRY(sync_store::remember_written(connection, name.sequence, file_tag(sealed)));
        TRY(sync_store::write_config(connection, config));
        m_config.next_sequence = config.next_sequence;
        return {};
    });
    TRY(reserved);
    return std::pair{name, std::move(sealed)};
}

}  // namespace quillnest
