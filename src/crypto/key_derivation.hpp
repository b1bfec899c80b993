#pragma once

#include "base/result.hpp"
#include "crypto/argon2_hash.hpp"
#include "crypto/secret_bytes.hpp"

#include <optional>
#include <span>
#include <string>

namespace quillnest {

enum class VerifierMatch { Match, Mismatch };

// The key-encryption key: Argon2id with the given cost over the password and the record's salt,
// used as it is whatever its length.
Result<KeyEncryptionKey> derive_kek(std::span<const unsigned char> password,
                                    std::span<const unsigned char> salt, const Argon2Cost& cost);

// A new verifier in the PHC string format, with a fresh 16-byte salt of its own.
Result<std::string> make_verifier(std::span<const unsigned char> password, const Argon2Cost& cost);

// The cost a verifier was computed with, or nothing for a string that is not an Argon2 hash.
std::optional<Argon2Cost> verifier_cost(std::string_view verifier);

// Checks the password against a verifier written by any Argon2 implementation: the variant,
// version, cost, key id, associated data, salt and hash length come from the string itself.
Result<VerifierMatch> check_verifier(std::span<const unsigned char> password,
                                     std::string_view verifier);

}  // namespace quillnest
