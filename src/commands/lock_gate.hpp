#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "crypto/secret_bytes.hpp"

namespace quillnest {

// The data key while unlocked, else AppLocked. Gated commands call this before they take the
// connection lock.
Result<HeldKey> require_unlocked(const AppState& state);

}  // namespace quillnest
