#include "sync/sync_pass.hpp"

#include "crypto/aes_gcm.hpp"
#include "crypto/key_wrap.hpp"
#include "media/photo_id.hpp"
#include "media/photo_use.hpp"
#include "sync/local_changes.hpp"
#include "sync/photo_exchange.hpp"
#include "sync/record_bounds.hpp"
#include "sync/record_codec.hpp"
#include "sync/sync_folder.hpp"
#include "sync/sync_store.hpp"

#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <new>

namespace quillnest {

namespace {

namespace fs = std::filesystem;

// A clock this far ahead of this device's is worth telling the person about.
constexpr std::int64_t ms_per_minute = 60'000;
constexpr std::int64_t far_ahead_ms = 10 * ms_per_minute;

Result<SyncConfig> read_config(Database& db) {
    auto connection = db.lock();
    if (!TRY(sync_store::enabled(connection))) {
        return AppError::sync_not_enabled();
    }
    return sync_store::read_config(connection);
}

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

// One sync pass, from reading the folder to writing this device's changes into it.
class Pass {
  public:
    Pass(const SyncSetting& setting, SyncConfig config, SyncKey key)
        : m_setting(setting),
          m_config(std::move(config)),
          m_key(std::move(key)),
          m_folder(m_config.folder),
          m_photo_setting{.db = setting.db, .data_key = setting.data_key, .photos = setting.photos},
          m_photos(m_photo_setting, m_folder, m_key, m_config.diary_id, m_config.device_id) {}

    Result<SyncCounts> run() {
        auto done = guarded_exchange();
        // Whatever the pass reached, what it found is kept for the status.
        if (!done) {
            m_problems.push_back(done.error().display());
        }
        TRY(finish(done.has_value()));
        TRY(std::move(done));
        // Photos that received changes stopped referring to go once no entry here refers to them.
        TRY(collect_photos_unless_referenced(m_setting.db, m_setting.data_key, m_setting.photos,
                                             std::move(m_dropped_photos)));
        return m_counts;
    }

  private:
    // Files another program put into the folder can make a pass ask for more than there is; what
    // throws is a problem of this pass like any other, and the next pass tries again.
    Result<void> guarded_exchange() {
        try {
            return exchange();
        } catch (const std::bad_alloc&) {
            return AppError::sync_data_unreadable("内存不足，下次同步时再试");
        } catch (const std::exception& error) {
            return AppError::sync_data_unreadable(std::string("意外错误: ") + error.what());
        }
    }

    Result<void> exchange() {
        TRY(m_folder.check_available());
        const auto diary = TRY(m_folder.read_diary_file());
        // An unmounted or emptied folder looks like an empty one; it must never read as a diary
        // whose entries were all deleted.
        if (!diary) {
            return AppError::sync_folder_unavailable("找不到同步数据");
        }
        if (diary->diary_id != m_config.diary_id) {
            return AppError::sync_data_unreadable("文件夹中是另一本日记的同步数据");
        }
        TRY(check_own_files());
        TRY(load_devices());
        for (const std::string& device : m_folder.devices()) {
            if (device != m_config.device_id) {
                TRY(receive(device));
            }
        }
        // What was learnt of the other devices is stored with the end of the pass.
        m_received = true;
        TRY(m_photos.fetch(m_problems));
        if (m_config.restored && m_problems.empty()) {
            TRY(record_restored());
        }
        return send();
    }

    // After a restore, once the whole folder has been read without a problem: the restored
    // entries the folder does not hold are sent as new; the folder's version of the rest stands.
    Result<void> record_restored() {
        auto connection = m_setting.db.lock();
        const WallTime now = m_setting.clock.now();
        auto recorded = connection.with_entries(
            m_setting.data_key, Access::Write, [&](const EntryColumns& columns) -> Result<void> {
                TRY(record_unrecorded_entries(connection, columns, now));
                SyncConfig config = TRY(sync_store::read_config(connection));
                config.restored = false;
                return sync_store::write_config(connection, config);
            });
        TRY(recorded);
        m_config.restored = false;
        return {};
    }

    // A file in this device's own folder that it did not write means the diary was copied to
    // another machine (a restored backup, a copied data directory) and both go on writing: this
    // copy takes a new id, and reads the old one's files as another device's.
    Result<void> check_own_files() {
        const std::vector<FoundFile> own = m_folder.files(m_config.device_id);
        if (own.empty()) {
            return {};
        }
        const auto written = TRY([&] {
            auto connection = m_setting.db.lock();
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
            auto connection = m_setting.db.lock();
            const std::string old_id = m_config.device_id;
            return connection.transaction([&]() -> Result<void> {
                SyncConfig config = TRY(sync_store::read_config(connection));
                config.device_id = new_device_id();
                config.next_sequence = 1;
                TRY(sync_store::write_config(connection, config));
                TRY(sync_store::forget_written(connection,
                                               std::numeric_limits<std::int64_t>::max()));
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

    Result<void> load_devices() {
        auto connection = m_setting.db.lock();
        for (KnownDevice& device : TRY(sync_store::read_devices(connection))) {
            std::string id = device.device_id;
            m_devices.emplace(std::move(id), std::move(device));
        }
        return {};
    }

    KnownDevice& known(const std::string& device) {
        auto [place, added] = m_devices.try_emplace(device);
        if (added) {
            place->second.device_id = device;
        }
        return place->second;
    }

    // Applies another device's files not applied yet. Its progress moves only over files
    // applied one after another; a file that does not open is tried again at the next pass,
    // and the files after it are applied meanwhile, since applying is order-independent.
    Result<void> receive(const std::string& device) {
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
    Result<bool> apply_file(const std::string& device, const FoundFile& file) {
        const std::string where = device.substr(0, 8) + "/" + file.path.filename().string();
        auto bytes = m_folder.read(file.path, m_setting.limits.largest_file);
        if (!bytes) {
            m_problems.push_back("已跳过无法读取的同步文件 " + where + "（" + bytes.error() + "）");
            return false;
        }
        auto plaintext =
            open_file(m_key, file_associated_data(m_config.diary_id, device, file.name), *bytes);
        if (!plaintext) {
            m_problems.push_back("已跳过无法读取的同步文件 " + where + "（" + plaintext.error() +
                                 "）");
            return false;
        }
        auto reader = PayloadReader::open(*plaintext);
        if (!reader) {
            m_problems.push_back("已跳过无法读取的同步文件 " + where + "（" + reader.error() +
                                 "）");
            return false;
        }
        const std::string device_name = reader->device_name();
        const std::string written_at = reader->written_at();
        const auto applied = TRY(apply_records(*reader, device_name));
        if (!applied) {
            m_problems.push_back("已跳过无法读取的同步文件 " + where + "（" + applied.error() +
                                 "）");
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
    Result<Decoded<std::map<std::string, std::int64_t, std::less<>>>> apply_records(
        PayloadReader& reader, const std::string& device_name) {
        auto connection = m_setting.db.lock();
        const std::int64_t now = wall_ms(m_setting.clock.now());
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
            m_setting.data_key, Access::Write,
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
                    TRY(apply_record(connection, columns, std::move(*record), Origin::Received,
                                     stamp, unseen ? Lookup::KnownUnseen : Lookup::Needed));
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

    enum class Origin { Received, ConflictCopy };
    enum class Lookup { Needed, KnownUnseen };

    Result<void> apply_record(Database::Locked& connection, const EntryColumns& columns,
                              SyncRecord incoming, Origin origin,
                              const std::function<Stamp()>& stamp, Lookup lookup = Lookup::Needed) {
        auto local = lookup == Lookup::KnownUnseen
                         ? std::optional<SyncRecord>()
                         : TRY(sync_store::read_record(connection, columns, incoming.id));
        const bool is_new = !local;
        const std::vector<std::string> photos_before = local && m_setting.photos.may_hold_photos()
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
    Result<bool> delete_as_restored(Database::Locked& connection, const EntryColumns& columns,
                                    SyncRecord& record, const std::function<Stamp()>& stamp) const {
        if (!m_config.restored || !record.visible()) {
            return false;
        }
        const auto shown = TRY(sync_store::deleted_before_known(connection, columns, record.id));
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

    static std::vector<std::string> referred_photos(const SyncRecord& record) {
        const auto& content = record.field(SyncField::Content).value;
        return content && record.visible() ? photo_references(*content)
                                           : std::vector<std::string>();
    }

    // A record now in the diary may refer to photos not here yet, which are then wanted, and no
    // longer to some that were, which may have to go.
    Result<void> note_photos(Database::Locked& connection, const SyncRecord& merged,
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
        std::erase_if(missing, [&](const std::string& id) { return m_setting.photos.holds(id); });
        return sync_store::want_photos(connection, missing);
    }

    Result<void> send() {
        std::vector<SyncRecord> pending;
        std::vector<SyncRecord> records;
        const std::vector<FoundFile> own = m_folder.files(m_config.device_id);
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
        const bool compact = m_snapshot_due ||
                             changes + 1 >= m_setting.limits.compact_after_files ||
                             bytes >= m_setting.limits.compact_after_bytes;
        {
            auto connection = m_setting.db.lock();
            auto done = connection.with_entries(
                m_setting.data_key, Access::Read, [&](const EntryColumns& columns) -> Result<void> {
                    pending = TRY(
                        sync_store::read_records(connection, columns, sync_store::Which::Pending));
                    if (compact) {
                        records = TRY(
                            sync_store::read_records(connection, columns, sync_store::Which::All));
                    }
                    return {};
                });
            TRY(done);
        }
        if (!compact && pending.empty()) {
            return {};
        }
        SyncPayload payload{.device_name = m_config.device_name,
                            .written_at = rfc3339_utc(m_setting.clock.now()),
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
        if (plaintext.size() + seal_room > m_setting.limits.largest_file) {
            return AppError::sync_folder_unavailable(
                "要写入的同步文件有 " + std::to_string(plaintext.size() >> 20U) + " MB，超过上限 " +
                std::to_string(m_setting.limits.largest_file >> 20U) + " MB");
        }
        const auto [name, sealed] =
            TRY(seal_next(compact ? SyncFileKind::Snapshot : SyncFileKind::Change, plaintext));
        TRY(m_folder.write(m_config.device_id, name, sealed));
        // The records are marked sent with the end of the pass, once the file is on the disk.
        m_counts.sent = static_cast<std::int64_t>(pending.size());
        m_sent = std::move(pending);
        if (compact) {
            for (const FoundFile& file : own) {
                if (file.name.sequence < name.sequence) {
                    TRY(m_folder.remove(file.path));
                }
            }
            TRY(m_photos.compact(photos_referred_to(payload.records)));
            auto connection = m_setting.db.lock();
            TRY(sync_store::forget_written(connection, name.sequence));
        }
        return {};
    }

    // Seals the payload under the next number of this device's sequence, taking the number for
    // good together with the tag of what is sealed under it: a file written under it and then
    // lost to a crash leaves a gap, never two files under one name. One transaction, because
    // each commit waits for the disk.
    Result<std::pair<SyncFileName, std::string>> seal_next(SyncFileKind kind,
                                                           std::string_view plaintext) {
        auto connection = m_setting.db.lock();
        SyncFileName name{.sequence = 0, .kind = kind};
        std::string sealed;
        auto reserved = connection.transaction([&]() -> Result<void> {
            SyncConfig config = TRY(sync_store::read_config(connection));
            name.sequence = config.next_sequence++;
            sealed = TRY(
                seal_file(m_key, file_associated_data(m_config.diary_id, m_config.device_id, name),
                          plaintext));
            TRY(sync_store::remember_written(connection, name.sequence, file_tag(sealed)));
            TRY(sync_store::write_config(connection, config));
            m_config.next_sequence = config.next_sequence;
            return {};
        });
        TRY(reserved);
        return std::pair{name, std::move(sealed)};
    }

    // What the pass learnt and sent, stored in one transaction with its outcome.
    Result<void> finish(bool completed) {
        auto connection = m_setting.db.lock();
        return connection.transaction(
            [&]() -> Result<void> {
                if (m_received) {
                    for (const auto& [id, device] : m_devices) {
                        TRY(sync_store::write_device(connection, device));
                    }
                }
                TRY(sync_store::mark_sent(connection, m_sent));
                SyncConfig config = TRY(sync_store::read_config(connection));
                if (completed) {
                    config.last_sync_at = rfc3339_utc(m_setting.clock.now());
                }
                config.problems = m_problems;
                return sync_store::write_config(connection, config);
            },
            // Lost to a power cut, this only makes the next pass read files again and send records
            // again, which applying makes harmless.
            Commit::Deferred);
    }

    const SyncSetting& m_setting;
    SyncConfig m_config;
    SyncKey m_key;
    SyncFolder m_folder;
    PhotoExchange::Setting m_photo_setting;
    PhotoExchange m_photos;
    // Photos that applied records stopped referring to.
    std::vector<std::string> m_dropped_photos;
    std::map<std::string, KnownDevice, std::less<>> m_devices;
    std::vector<std::string> m_problems;
    SyncCounts m_counts;
    // The records of the file this pass wrote.
    std::vector<SyncRecord> m_sent;
    bool m_received = false;
    bool m_snapshot_due = false;
};

}  // namespace

Result<SyncCounts> sync_pass(const SyncSetting& setting) {
    SyncConfig config = TRY(read_config(setting.db));
    auto key = unwrap_data_key(setting.data_key, config.wrapped_key);
    if (!key) {
        // The one way a diary holds a key its data key does not open: a restored backup made
        // under another master password.
        return AppError::sync_data_unreadable(
            "同步密钥无法解开（恢复的备份用的是另一个主密码），请停止同步后重新加入");
    }
    Pass pass(setting, std::move(config), std::move(*key));
    return pass.run();
}

}  // namespace quillnest
