/*
 * Puts the lock gate in front of the sync engine, so that while the diary is locked no command
 * reaches it. Starting and running a sync hold the key in a local for the whole engine call and
 * pass it along with the state's own database, clock, photos and limits.
 */
#include "commands/sync_commands.hpp"

#include "commands/lock_gate.hpp"
#include "sync/sync_engine.hpp"

namespace quillnest {

namespace {

SyncDependencies sync_dependencies(AppState& state, const DataKey& key) {
    return {.db = state.db,
            .data_key = key,
            .clock = *state.clock,
            .photos = state.photos,
            .limits = state.sync_limits};
}

}  // namespace

Result<SyncStatus> get_sync(AppState& state) {
    // The key itself is not needed for the status; the call is made only for its refusal.
    TRY(require_unlocked(state));
    return sync_status(state.db);
}

Result<void> set_sync_folder(AppState& state, const std::string& folder,
                             const SecretBytes& password) {
    const HeldKey key = TRY(require_unlocked(state));
    return start_sync(sync_dependencies(state, key), folder, password, state.argon2_cost);
}

Result<void> stop_syncing(AppState& state) {
    TRY(require_unlocked(state));
    return stop_sync(state.db);
}

Result<SyncCounts> sync_now(AppState& state) {
    const HeldKey key = TRY(require_unlocked(state));
    return sync_pass(sync_dependencies(state, key));
}

}  // namespace quillnest
