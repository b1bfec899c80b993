#pragma once

#include "db/database.hpp"
#include "models/diary_entry.hpp"
#include "sync/stamp.hpp"
#include "sync/sync_record.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// What a syncing diary keeps of its sync: the folder, the diary it belongs to, this device, the
// sync key wrapped under the data key, its clock and where its own sequence of files stands.
struct SyncConfig {
    std::string folder;
    std::string diary_id;
    std::string device_id;
    std::string device_name;
    std::string wrapped_key;
    HybridClock clock;
    std::int64_t next_sequence = 1;
    std::optional<std::string> last_sync_at;
    std::vector<std::string> problems;
    // Set by a restore: the next pass that reads the whole folder without a problem sends the
    // restored entries the folder does not know as new.
    bool restored = false;
};

// Another device met in the folder: how it names itself, when it last wrote, and the last of
// its files applied here with every one before it.
struct KnownDevice {
    std::string device_id;
    std::string device_name;
    std::string last_seen_at;
    std::int64_t applied = 0;
};

// The sync's tables in the diary's own database. They exist only once the diary has synced, so a
// diary that never syncs keeps exactly its original tables. They hold ids, stamps and progress;
// an entry's text stays in `diary_entries`, or for a deleted entry in `sync_tombstones`, in the
// diary's stored form.
// Every function runs inside the caller's transaction.
namespace sync_store {

// Whether the diary records its changes for a sync: while it syncs, and after it stopped, so that
// joining again knows what changed meanwhile.
Result<bool> recording(Database::Locked& connection);
// Whether the diary syncs through a folder now.
Result<bool> enabled(Database::Locked& connection);
Result<void> create(Database::Locked& connection, const SyncConfig& config);
Result<void> drop(Database::Locked& connection);
// Stops syncing: the folder, the key and what was met there are forgotten; the entries' stamps,
// the clock and the diary's id stay, and the diary goes on recording its changes.
Result<void> stop(Database::Locked& connection);
// Syncs again under `config`, a new device, keeping the entries' stamps: those waiting to be sent
// only, into the synced diary they came from, or every one, into another.
enum class Resend { Pending, All };
Result<void> restart(Database::Locked& connection, const SyncConfig& config, Resend resend);

Result<SyncConfig> read_config(Database::Locked& connection);
Result<void> write_config(Database::Locked& connection, const SyncConfig& config);

// An entry's record as this device knows it, its text read from the diary, or nothing for an
// entry never seen.
Result<std::optional<SyncRecord>> read_record(Database::Locked& connection,
                                              const EntryColumns& columns, const std::string& id);
// Stores the record's stamps only, for a caller that writes the diary's row itself.
Result<void> write_state(Database::Locked& connection, const SyncRecord& record, bool pending);
// Stores the record's stamps, and its text in the diary while it is visible.
Result<void> write_record(Database::Locked& connection, const EntryColumns& columns,
                          const SyncRecord& record, bool pending);
// Every record, or only those waiting to be sent, in id order.
enum class Which { All, Pending };
Result<std::vector<SyncRecord>> read_records(Database::Locked& connection,
                                             const EntryColumns& columns, Which which);
Result<std::int64_t> pending_count(Database::Locked& connection);
// Whether any entry is recorded, a deleted one too.
Result<bool> any_recorded(Database::Locked& connection);
// The ids of every entry recorded, deleted ones too.
Result<std::vector<std::string>> known_ids(Database::Locked& connection);
// Keeps the text of the entry `id`, about to be deleted from the diary, with its stamps.
Result<void> keep_deleted_text(Database::Locked& connection, const std::string& id);
// Marks an entry of a restored diary that has no record of it as one whose version is the
// folder's: until a record of it is applied, the entry counts as never seen here, and nothing of
// it is sent.
Result<void> write_placeholder(Database::Locked& connection, const std::string& id);
// The text an entry (or template) of a restored diary had when it was deleted here before its
// record came from the folder, or nothing.
Result<std::optional<std::array<std::string, sync_field_count>>> deleted_before_known(
    Database::Locked& connection, const EntryColumns& columns, const std::string& id,
    RecordKind kind);
// Whether `id` is marked as an entry whose version is the folder's (see write_placeholder).
Result<bool> is_placeholder(Database::Locked& connection, const std::string& id);
// The entries of the diary that have no record, or only a placeholder, and lets the placeholders
// of entries the diary no longer holds go.
Result<std::vector<DiaryEntry>> unrecorded_entries(Database::Locked& connection,
                                                   const EntryColumns& columns);
// Marks sent the records that have not changed since they were read.
Result<void> mark_sent(Database::Locked& connection, const std::vector<SyncRecord>& records);
// Marks every record to be sent again.
Result<void> mark_all_pending(Database::Locked& connection);

Result<std::vector<KnownDevice>> read_devices(Database::Locked& connection);
Result<void> write_device(Database::Locked& connection, const KnownDevice& device);

// The files this device wrote, by sequence number, with the tag that tells them apart from a
// file another copy of the diary wrote under the same name.
Result<void> remember_written(Database::Locked& connection, std::int64_t sequence,
                              const std::string& tag);
Result<std::map<std::int64_t, std::string>> written_tags(Database::Locked& connection);
// Forgets the files numbered below `before`: all of them for a new device id, or those a snapshot
// has replaced.
Result<void> forget_written(Database::Locked& connection, std::int64_t before);

// The photos that received entries refer to and this device does not hold yet: wanted until
// a device folder brings them. The table is made with the first, so a diary whose entries have
// no photos keeps the tables it had.
Result<void> want_photos(Database::Locked& connection, const std::vector<std::string>& ids);
Result<std::vector<std::string>> wanted_photos(Database::Locked& connection);
Result<void> stop_wanting(Database::Locked& connection, const std::vector<std::string>& ids);

}  // namespace sync_store

}  // namespace quillnest
