#pragma once

#include "commands/app_state.hpp"
#include "crypto/secret_bytes.hpp"
#include "errors/result.hpp"

namespace quillnest {

// The data key while unlocked, else AppLocked. Gated commands call this before they take the
// connection lock.
Result<HeldKey> require_unlocked(const AppState& state);

}  // namespace quillnest
