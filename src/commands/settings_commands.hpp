#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "models/app_settings.hpp"

namespace quillnest {

// The stored settings, or the defaults for both when they cannot be read for any reason.
AppSettings get_settings(AppState& state);

// Stores both values as they are, without range checks.
Result<void> save_settings(AppState& state, const AppSettings& settings);

}  // namespace quillnest
