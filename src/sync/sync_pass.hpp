#pragma once

#include "base/clock.hpp"
#include "crypto/secret_bytes.hpp"
#include "db/database.hpp"
#include "media/photo_store.hpp"
#include "models/sync_status.hpp"
#include "sync/sync_limits.hpp"

namespace quillnest {

// What the sync works with: the diary, its data key (which the sync key is wrapped under), the
// clock, and the diary's photos, which travel with the entries that refer to them.
struct SyncDependencies {
    Database& db;
    const DataKey& data_key;
    const Clock& clock;
    PhotoStore& photos;
    SyncLimits limits = {};
};

// One pass: this device's changes written to its folder, the other devices' applied here, and
// the folder compacted when due.
Result<SyncCounts> sync_pass(const SyncDependencies& deps);

}  // namespace quillnest
