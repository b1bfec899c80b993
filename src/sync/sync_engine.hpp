#pragma once

#include "commands/clock.hpp"
#include "crypto/argon2_hash.hpp"
#include "crypto/secret_bytes.hpp"
#include "db/database.hpp"
#include "models/sync_status.hpp"
#include "sync/sync_limits.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

namespace quillnest {

// What the sync engine works with: the diary, its data key (which the sync key is wrapped
// under), and the clock.
struct SyncSetting {
    Database& db;
    const DataKey& data_key;
    const Clock& clock;
    SyncLimits limits = {};
};

// Starts syncing through `folder`: a folder without sync data is started under `password`, one
// that has it is joined, and the two diaries are merged. Syncing through another folder before
// stops first.
Result<void> start_sync(const SyncSetting& setting, const std::filesystem::path& folder,
                        const SecretBytes& password, const Argon2Cost& cost);

// Stops syncing; the folder and the other devices are left as they are.
Result<void> stop_sync(Database& db);

// One pass: this device's changes written to its folder, the other devices' applied here, and
// the folder compacted when due.
Result<SyncCounts> sync_pass(const SyncSetting& setting);

Result<SyncStatus> sync_status(Database& db);

// The sync key wrapped again under a new data key, in the caller's transaction, when the master
// password changes.
Result<void> rewrap_sync_key(Database::Locked& connection, const DataKey& old_key,
                             const DataKey& new_key);

// The name this device goes by in the folder: the host's name.
std::string host_device_name();

}  // namespace quillnest
