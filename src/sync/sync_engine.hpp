#pragma once

#include "crypto/argon2_hash.hpp"
#include "crypto/secret_bytes.hpp"
#include "db/database.hpp"
#include "sync/sync_pass.hpp"

#include <filesystem>
#include <string>

namespace quillnest {

// Starts syncing through `folder`: a folder without sync data is started under `password`, one
// that has it is joined, and the two diaries are merged. Syncing through another folder before
// stops first.
Result<void> start_sync(const SyncDependencies& deps, const std::filesystem::path& folder,
                        const SecretBytes& password, const Argon2Cost& cost);

// Stops syncing; the folder and the other devices are left as they are.
Result<void> stop_sync(Database& db);

// Where the diary syncs, how its last pass went and the other devices it has met.
Result<SyncStatus> sync_status(Database& db);

// The sync key wrapped again under a new data key, in the caller's transaction, when the master
// password changes.
Result<void> rewrap_sync_key(Database::Locked& connection, const DataKey& old_key,
                             const DataKey& new_key);

// The name this device goes by in the folder: the host's name.
std::string host_device_name();

}  // namespace quillnest
