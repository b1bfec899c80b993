#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "models/encryption_state.hpp"

namespace quillnest {

// Whether the diary keeps its entries sealed under the data key.
Result<EncryptionState> get_encryption(AppState& state);

// Seals every entry under the data key, or opens every entry back into plain text, in one
// transaction, then rebuilds the file so that nothing of the old form is left in it. Sealing
// also seals every plain backup made under the same data key and deletes the plain backups made
// under another, which cannot be sealed. Asking for the form the diary has changes nothing.
Result<void> set_encryption(AppState& state, bool enabled);

}  // namespace quillnest
