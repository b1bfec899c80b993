#pragma once

#include "base/decoded.hpp"
#include "crypto/secret_bytes.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace quillnest {

enum class Argon2Variant { D, I, Id };

// The cost of an Argon2 computation.
struct Argon2Cost {
    std::uint32_t memory_kib;
    std::uint32_t passes;
    std::uint32_t lanes;

    friend bool operator==(const Argon2Cost&, const Argon2Cost&) = default;
};

// The cost of every computation the program starts itself: key derivation and new verifiers.
inline constexpr Argon2Cost production_argon2_cost{.memory_kib = 19456, .passes = 2, .lanes = 1};

inline constexpr std::uint32_t argon2_version_13 = 0x13;

struct Argon2Inputs {
    Argon2Variant variant = Argon2Variant::Id;
    std::uint32_t version = argon2_version_13;
    Argon2Cost cost = production_argon2_cost;
    std::span<const unsigned char> salt{};
    std::span<const unsigned char> associated_data{};
    std::size_t output_length = 32;
};

// Raw Argon2 output over the password, or the library's description of why it refused.
// Runs on the calling thread only.
Decoded<SecretBytes> argon2_hash(std::span<const unsigned char> password,
                                 const Argon2Inputs& inputs);

}  // namespace quillnest
