#include "media/photo_use.hpp"
#include "sync/local_changes.hpp"
#include "sync/pass.hpp"
#include "sync/record_bounds.hpp"
#include "sync/record_codec.hpp"

#include <algorithm>

namespace quillnest {

namespace {

// A clock this far ahead of this device's is worth telling the person about.
constexpr std::int64_t ms_per_minute = 60'000;
constexpr std::int64_t far_ahead_ms = 10 * ms_per_minute;

std::int64_t latest_ms(const SyncRecord& record) {
    std::int64_t latest = std::max(record.created.stamp.ms, record.updated.stamp.ms);
    for (const FieldWrite& write : record.fields) {
        latest = std::max(latest, write.stamp.ms);
    }
    return latest;
}

void observe(HybridClock& clock, const SyncRecord& record) {
    clock.observe(record.created.stamp);
    clock.observe(record.updated.stamp);
    for (const FieldWrite& write : record.fields) {
        clock.observe(write.stamp);
    }
}

}  // namespace

// Applies another device's files not applied yet. Its progress moves only over files
// applied one after another; a file that does not open is tried again at the next pass,
// and the files after it are applied meanwhile, since applying is order-independent.
Result<void> SyncPass::receive(const std::string& device) {
    const std::vector<FoundFile> files = m_folder.files(device);
    std::int64_t applied = known(device).applied;
    const bool next_there = std::ranges::any_of(files, [&](const FoundFile& file) {
        return file.name.kind == SyncFileKind::Change && file.name.sequence == applied + 1;
    });
    // The change files after the last one applied were compacted away: the snapshot
    // that replaced them holds all they held.
    if (!next_there) {
        const auto snapshot =
            std::ranges::find_if(files.rbegin(), files.rend(), [&](const FoundFile& file) {
                return file.name.kind == SyncFileKind::Snapshot && file.name.sequence > applied;
            });
        if (snapshot != files.rend() && TRY(apply_file(device, *snapshot))) {
            applied = std::max(known(device).applied, snapshot->name.sequence);
        }
    }
    applied = std::max(applied, known(device).applied);
    bool in_order = true;
    for (const FoundFile& file : files) {
        if (file.name.kind != SyncFileKind::Change || file.name.sequence <= applied) {
            continue;
        }
        const bool opened = TRY(apply_file(device, file));
        in_order = in_order && opened && file.name.sequence == applied + 1;
        if (in_order) {
            applied = file.name.sequence;
        }
    }
    known(device).applied = applied;
    return {};
}

// Whether the file opened; a file that does not is reported and skipped.
Result<bool> SyncPass::apply_file(const std::string& device, const FoundFile& file) {
    const std::string where = device.substr(0, 8) + "/" + file.path.filename().string();
    auto bytes = m_folder.read(file.path, m_deps.limits.largest_file);
    if (!bytes) {
        m_problems.push_back("已跳过无法读取的同步文件 " + where + "（" + bytes.error() + "）");
        return false;
    }
    auto plaintext =
        open_file(m_key, file_associated_data(m_config.diary_id, device, file.name), *bytes);
    if (!plaintext) {
        m_problems.push_back("已跳过无法读取的同步文件 " + where + "（" + plaintext.error() + "）");
        return false;
    }
    auto reader = PayloadReader::open(*plaintext);
    if (!reader) {
        m_problems.push_back("已跳过无法读取的同步文件 " + where + "（" + reader.error() + "）");
        return false;
    }
    const std::string device_name = reader->device_name();
    const std::string written_at = reader->written_at();
    const auto applied = TRY(apply_records(*reader, device_name));
    if (!applied) {
        m_problems.push_back("已跳过无法读取的同步文件 " + where + "（" + applied.error() + "）");
        return false;
    }
    KnownDevice& writer = known(device);
    if (written_at >= writer.last_seen_at) {
        writer.device_name = device_name;
        writer.last_seen_at = written_at;
    }
    for (const auto& [other, sequence] : *applied) {
        if (other != m_config.device_id) {
            KnownDevice& reached = known(other);
            reached.applied = std::max(reached.applied, sequence);
        }
    }
    return true;
}

// Applies every record of the file in one transaction as it is read, or, when the file does
// not read to its last byte, none of them: the answer is then why. A snapshot of a whole
// diary is never held decoded in memory at once.
Result<Decoded<std::map<std::string, std::int64_t, std::less<>>>> SyncPass::apply_records(
    PayloadReader& reader, const std::string& device_name) {
    auto connection = m_deps.db.lock();
    const std::int64_t now = wall_ms(m_deps.clock.now());
    std::int64_t ahead = 0;
    std::size_t skipped = 0;
    std::string reason;
    Decoded<std::map<std::string, std::int64_t, std::less<>>> applied;
    const SyncCounts counted = m_counts;
    const auto unreadable = [&](std::string reason) -> Result<void> {
        applied = std::unexpected(std::move(reason));
        return AppError::sync_data_unreadable(applied.error());
    };
    auto done = connection.with_entries(
        m_deps.data_key, Access::Write,
        [&](const EntryColumns& columns) -> Result<void> {
            SyncConfig config = TRY(sync_store::read_config(connection));
            const auto stamp = [&] {
                return config.clock.tick(now, config.device_id);
            };
            // A device that joins has recorded nothing yet, and files list their records in
            // id order: while the ids keep rising, each record is one never seen here, and
            // looking it up would only say so.
            bool unseen = !TRY(sync_store::any_recorded(connection));
            std::string previous_id;
            while (reader.records_left() > 0) {
                auto record = reader.next();
                if (!record) {
                    return unreadable(std::move(record).error());
                }
                if (auto why = out_of_bounds(*record, now)) {
                    // Never applied and never observed: it cannot move the clock.
                    ++skipped;
                    reason = std::move(*why);
                    continue;
                }
                unseen = unseen && (previous_id.empty() || record->id > previous_id);
                if (unseen) {
                    previous_id = record->id;
                }
                observe(config.clock, *record);
                ahead = std::max(ahead, latest_ms(*record) - now);
                TRY(apply_record(connection, columns, std::move(*record), Origin::Received, stamp,
                                 unseen ? Lookup::KnownUnseen : Lookup::Needed));
            }
            // The end of the file is read before anything of it is kept.
            applied = reader.applied();
            if (!applied) {
                return unreadable(applied.error());
            }
            TRY(sync_store::write_config(connection, config));
            return {};
        },
        // What a file brought is in the folder still: lost to a power cut, it is applied
        // again, and the pass's progress is never ahead of it.
        Commit::Deferred);
    if (!applied) {
        // Rolled back: nothing of the file was applied.
        m_counts = counted;
        return applied;
    }
    TRY(done);
    if (skipped > 0) {
        m_problems.push_back("已跳过设备「" + device_name + "」的 " + std::to_string(skipped) +
                             " 条无效同步记录（" + reason + "）");
    }
    if (ahead > far_ahead_ms) {
        m_problems.push_back("设备「" + device_name + "」的时钟比本机快约 " +
                             std::to_string(ahead / ms_per_minute) + " 分钟");
    }
    return applied;
}

Result<void> SyncPass::apply_record(Database::Locked& connection, const EntryColumns& columns,
                                    SyncRecord incoming, Origin origin,
                                    const std::function<Stamp()>& stamp, Lookup lookup) {
    auto local = lookup == Lookup::KnownUnseen
                     ? std::optional<SyncRecord>()
                     : TRY(sync_store::read_record(connection, columns, incoming.id));
    const bool is_new = !local;
    const std::vector<std::string> photos_before = local && m_deps.photos.may_hold_photos()
                                                       ? referred_photos(*local)
                                                       : std::vector<std::string>();
    SyncRecord merged;
    MergeOutcome outcome;
    bool deleted_here = false;
    if (is_new) {
        merged = std::move(incoming);
        deleted_here = TRY(delete_as_restored(connection, columns, merged, stamp));
    } else {
        merged = std::move(*local);
        outcome = merge_record(merged, incoming);
    }
    if (outcome.changed || is_new) {
        // A conflict copy may be made here only, so it is passed on like a change.
        TRY(sync_store::write_record(connection, columns, merged,
                                     deleted_here || origin == Origin::ConflictCopy));
        TRY(note_photos(connection, merged, photos_before));
        if (origin == Origin::Received) {
            ++m_counts.received;
        } else if (is_new) {
            ++m_counts.conflicts;
        }
    }
    for (SyncRecord& copy : outcome.copies) {
        TRY(apply_record(connection, columns, std::move(copy), Origin::ConflictCopy, stamp));
    }
    return {};
}

// A restored entry deleted here before its record came: the deletion saw the folder's version
// only if that is what the entry showed; a version the folder wrote later wins over it.
// Whether the record now holds the deletion.
Result<bool> SyncPass::delete_as_restored(Database::Locked& connection, const EntryColumns& columns,
                                          SyncRecord& record,
                                          const std::function<Stamp()>& stamp) const {
    if (!m_config.restored || !record.visible()) {
        return false;
    }
    const auto shown =
        TRY(sync_store::deleted_before_known(connection, columns, record.id, record.kind));
    if (!shown) {
        return false;
    }
    for (std::size_t index = 0; index < sync_field_count; ++index) {
        if (record.fields.at(index).value != shown->at(index)) {
            return false;
        }
    }
    record.seen.add(stamp());
    record.add_deletion(record.seen);
    return true;
}

// Only entries bring their photos: a template's content is a start for entries to come.
std::vector<std::string> SyncPass::referred_photos(const SyncRecord& record) {
    const auto& content = record.field(SyncField::Content).value;
    return content && record.visible() && record.kind == RecordKind::Entry
               ? photo_references(*content)
               : std::vector<std::string>();
}

// A record now in the diary may refer to photos not here yet, which are then wanted, and no
// longer to some that were, which may have to go.
Result<void> SyncPass::note_photos(Database::Locked& connection, const SyncRecord& merged,
                                   const std::vector<std::string>& before) {
    const std::vector<std::string> now = referred_photos(merged);
    for (const std::string& id : before) {
        if (std::ranges::find(now, id) == now.end()) {
            m_dropped_photos.push_back(id);
        }
    }
    if (now.empty()) {
        return {};
    }
    std::vector<std::string> missing = now;
    std::erase_if(missing, [&](const std::string& id) { return m_deps.photos.holds(id); });
    return sync_store::want_photos(connection, missing);
}

// After a restore, once the whole folder has been read without a problem: the restored
// entries the folder does not hold are sent as new; the folder's version of the rest stands.
Result<void> SyncPass::record_restored() {
    auto connection = m_deps.db.lock();
    const WallTime now = m_deps.clock.now();
    auto recorded = connection.with_entries(
        m_deps.data_key, Access::Write, [&](const EntryColumns& columns) -> Result<void> {
            TRY(record_unrecorded_entries(connection, columns, now));
            SyncConfig config = TRY(sync_store::read_config(connection));
            config.restored = false;
            return sync_store::write_config(connection, config);
        });
    TRY(recorded);
    m_config.restored = false;
    return {};
}

}  // namespace quillnest
