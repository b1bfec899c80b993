#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "crypto/secret_bytes.hpp"
#include "models/sync_status.hpp"

#include <optional>
#include <string>

namespace quillnest {

// Where this diary syncs, how the last pass went and which other devices it has met.
Result<SyncStatus> get_sync(AppState& state);

// Starts or joins syncing through `folder` under the sync password, merging the two diaries.
Result<void> set_sync_folder(AppState& state, const std::string& folder,
                             const SecretBytes& password);
// Stops syncing; the folder and the other devices are left as they are.
Result<void> stop_syncing(AppState& state);

// One sync pass now.
Result<SyncCounts> sync_now(AppState& state);

}  // namespace quillnest
