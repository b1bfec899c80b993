#include "commands/vault_commands.hpp"

namespace quillnest {

Result<bool> check_has_master_password(AppState& state) {
    auto connection = state.db.lock();
    Statement count = TRY(connection.prepare("SELECT COUNT(*) FROM master_key"));
    TRY(count.step());
    return TRY(count.column_int64(0)) > 0;
}

bool is_unlocked(const AppState& state) {
    return state.data_key.is_filled();
}

void lock(AppState& state) {
    state.data_key.empty();
}

}  // namespace quillnest
