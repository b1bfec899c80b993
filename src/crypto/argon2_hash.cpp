/*
 * Computes a raw Argon2 hash by filling libargon2's context from the given inputs and running it
 * once. Lengths are checked before they are narrowed to the library's 32-bit fields; the other
 * limits, such as a minimum salt length, are left to the library. Either kind of refusal comes
 * back as the library's own message.
 */
#include "crypto/argon2_hash.hpp"

#include <argon2.h>

#include <limits>
#include <utility>

namespace quillnest {

namespace {

argon2_type library_type(Argon2Variant variant) {
    switch (variant) {
        case Argon2Variant::D:
            return Argon2_d;
        case Argon2Variant::I:
            return Argon2_i;
        case Argon2Variant::Id:
            return Argon2_id;
    }
    // Reached only by a value that is none of the enumerators.
    return Argon2_id;
}

// libargon2 takes non-const pointers for its inputs; without the clearing flags it only reads
// through them.
std::uint8_t* input(std::span<const unsigned char> bytes) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): read-only, see above
    return const_cast<std::uint8_t*>(bytes.data());
}

}  // namespace

Decoded<SecretBytes> argon2_hash(std::span<const unsigned char> password,
                                 const Argon2Inputs& inputs) {
    constexpr std::size_t most = std::numeric_limits<std::uint32_t>::max();
    // Without this check the casts below would drop the high bits: a length of 4294967304 (2^32 +
    // 8) would become 8, and only the first 8 bytes would be hashed.
    for (const auto& [size, refusal] :
         {std::pair{password.size(), ARGON2_PWD_TOO_LONG},
          std::pair{inputs.salt.size(), ARGON2_SALT_TOO_LONG},
          std::pair{inputs.associated_data.size(), ARGON2_AD_TOO_LONG},
          std::pair{inputs.output_length, ARGON2_OUTPUT_TOO_LONG}}) {
        if (size > most) {
            return std::unexpected(argon2_error_message(refusal));
        }
    }
    SecretBytes output(inputs.output_length);
    // Zeroed so that the fields not set below, the secret and the custom allocators, count as
    // absent.
    argon2_context context{};
    context.out = output.bytes().data();
    context.outlen = static_cast<std::uint32_t>(inputs.output_length);
    context.pwd = input(password);
    context.pwdlen = static_cast<std::uint32_t>(password.size());
    context.salt = input(inputs.salt);
    context.saltlen = static_cast<std::uint32_t>(inputs.salt.size());
    context.ad = input(inputs.associated_data);
    context.adlen = static_cast<std::uint32_t>(inputs.associated_data.size());
    // Passes, memory and lanes all enter the result, so a hash can be repeated only with the same
    // three values.
    context.t_cost = inputs.cost.passes;
    context.m_cost = inputs.cost.memory_kib;
    context.lanes = inputs.cost.lanes;
    context.threads = 1;  // commands never start threads; the result is the same
    context.version = inputs.version;
    context.flags = ARGON2_DEFAULT_FLAGS;
    const int status = argon2_ctx(&context, library_type(inputs.variant));
    if (status != ARGON2_OK) {
        return std::unexpected(argon2_error_message(status));
    }
    return output;
}

}  // namespace quillnest
