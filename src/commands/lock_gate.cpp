/*
 * Turns the held data key, or its absence, into a Result for gated commands.
 */
#include "commands/lock_gate.hpp"

namespace quillnest {

Result<HeldKey> require_unlocked(const AppState& state) {
    std::optional<HeldKey> key = state.data_key.hold();
    if (!key) {
        return AppError::app_locked();
    }
    return std::move(*key);
}

}  // namespace quillnest
