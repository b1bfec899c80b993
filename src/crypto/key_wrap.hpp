#pragma once

#include "base/result.hpp"
#include "crypto/secret_bytes.hpp"

#include <string>
#include <string_view>

namespace quillnest {

// Seals the data key under the key-encryption key with AES-256-GCM and a fresh nonce. The
// stored text is Base64 of nonce (12) + ciphertext + tag (16); the plaintext is the key's own
// Base64 text.
Result<std::string> wrap_data_key(const KeyEncryptionKey& kek, const DataKey& data_key);

// Opens a stored text made by wrap_data_key. No plaintext is looked at before the tag has
// authenticated it.
Result<DataKey> unwrap_data_key(const KeyEncryptionKey& kek, std::string_view stored);

}  // namespace quillnest
