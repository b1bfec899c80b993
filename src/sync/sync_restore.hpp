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

// Written into the restored diary, which syncs on as a new device: a backup that holds the
// entries' stamps keeps them and reads its old device's files as another's; for one made before
// syncing, the entries the folder knows take the folder's version at the next sync, and the
// others are sent as new.
Result<void> carry_sync(Database::Locked& connection, const CarriedSync& carried);

// For a restored diary that brings its own sync along, the diary it replaced not syncing: it goes
// on as a new device at once, since its old id wrote on after the backup and a write here under
// that id could carry a stamp already taken there.
Result<void> renew_device(Database::Locked& connection);

}  // namespace quillnest
