#pragma once

#include "db/database.hpp"
#include "sync/sync_store.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// What a syncing diary carries over a restore: the folder, the synced diary and the sync key, the
// devices it has met and the entries the folder knows. The restored diary goes on syncing as a
// new device, so that a restore on one computer never reverts the others.
struct CarriedSync {
    SyncConfig config;
    std::vector<KnownDevice> devices;
    std::vector<std::string> known_ids;
};

// Read from the diary about to be replaced; nothing when it does not sync.
Result<std::optional<CarriedSync>> sync_to_carry(Database::Locked& connection);

// Written into the restored diary, unless it syncs through the same folder as the same synced
// diary already: a backup made while syncing, which finds in its device folder the files it did
// not write and takes a new id by itself. Otherwise the restored diary syncs as a new device; the
// entries the folder knows take the folder's version at the next sync, and the others are sent
// as new.
Result<void> carry_sync(Database::Locked& connection, const CarriedSync& carried);

}  // namespace quillnest
