#include "commands/lock_gate.hpp"

namespace quillnest {

Result<DataKey> require_unlocked(const AppState& state) {
    std::optional<DataKey> key = state.data_key.copy();
    if (!key) {
        return AppError::app_locked();
    }
    return std::move(*key);
}

}  // namespace quillnest
