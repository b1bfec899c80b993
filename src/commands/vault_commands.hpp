#pragma once

#include "commands/app_state.hpp"
#include "errors/result.hpp"

namespace quillnest {

Result<bool> check_has_master_password(AppState& state);
bool is_unlocked(const AppState& state);
void lock(AppState& state);

}  // namespace quillnest
