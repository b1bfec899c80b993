#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "crypto/secret_bytes.hpp"

namespace quillnest {

Result<bool> check_has_master_password(AppState& state);

// Sets a new master password: a new salt, verifier and data key, written as one record that
// replaces any earlier one. Leaves the application unlocked with the new key. While locked it
// is allowed only when no master password exists yet.
Result<void> setup_master_password(AppState& state, const SecretBytes& password);

// Checks the password against the stored verifier, then unwraps the data key into the slot.
// Any failure leaves the slot as it was.
Result<void> unlock(AppState& state, const SecretBytes& password);

bool is_unlocked(const AppState& state);
void lock(AppState& state);

}  // namespace quillnest
