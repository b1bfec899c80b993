#include "crypto/argon2_hash.hpp"

#include <argon2.h>
#include <sodium.h>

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

std::uint64_t memory_bytes(const Argon2Cost& cost) {
    return std::uint64_t{cost.memory_kib} * 1024U;
}

// libsodium computes Argon2id version 1.3 over one lane with a 16-byte salt and no associated
// data, the shape of everything this program derives, giving the same bytes as the reference
// library several milliseconds sooner through its vector code. Anything else, such as a verifier
// another implementation wrote, goes to the reference library.
bool sodium_computes(std::span<const unsigned char> password, const Argon2Inputs& inputs) {
    static const bool ready = sodium_init() >= 0;
    const std::uint64_t memory = memory_bytes(inputs.cost);
    return ready && inputs.variant == Argon2Variant::Id && inputs.version == argon2_version_13 &&
           inputs.cost.lanes == 1 && inputs.salt.size() == crypto_pwhash_argon2id_SALTBYTES &&
           inputs.associated_data.empty() &&
           inputs.output_length >= crypto_pwhash_argon2id_BYTES_MIN &&
           inputs.output_length <= crypto_pwhash_argon2id_BYTES_MAX &&
           password.size() <= crypto_pwhash_argon2id_PASSWD_MAX &&
           inputs.cost.passes >= crypto_pwhash_argon2id_OPSLIMIT_MIN &&
           inputs.cost.passes <= crypto_pwhash_argon2id_OPSLIMIT_MAX &&
           memory >= crypto_pwhash_argon2id_MEMLIMIT_MIN &&
           memory <= crypto_pwhash_argon2id_MEMLIMIT_MAX;
}

Decoded<SecretBytes> sodium_hash(std::span<const unsigned char> password,
                                 const Argon2Inputs& inputs) {
    SecretBytes output(inputs.output_length);
    // The password is bytes; libsodium only reads them through its char pointer, which must
    // point somewhere even for an empty password.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): same bytes, another type
    const char* text = password.empty() ? "" : reinterpret_cast<const char*>(password.data());
    if (crypto_pwhash_argon2id(output.bytes().data(), output.bytes().size(), text, password.size(),
                               inputs.salt.data(), inputs.cost.passes, memory_bytes(inputs.cost),
                               crypto_pwhash_argon2id_ALG_ARGON2ID13) != 0) {
        return std::unexpected(argon2_error_message(ARGON2_MEMORY_ALLOCATION_ERROR));
    }
    return output;
}

}  // namespace

Decoded<SecretBytes> argon2_hash(std::span<const unsigned char> password,
                                 const Argon2Inputs& inputs) {
    constexpr std::size_t most = std::numeric_limits<std::uint32_t>::max();
    for (const auto& [size, refusal] :
         {std::pair{password.size(), ARGON2_PWD_TOO_LONG},
          std::pair{inputs.salt.size(), ARGON2_SALT_TOO_LONG},
          std::pair{inputs.associated_data.size(), ARGON2_AD_TOO_LONG},
          std::pair{inputs.output_length, ARGON2_OUTPUT_TOO_LONG}}) {
        if (size > most) {
            return std::unexpected(argon2_error_message(refusal));
        }
    }
    if (sodium_computes(password, inputs)) {
        return sodium_hash(password, inputs);
    }
    SecretBytes output(inputs.output_length);
    argon2_context context{};
    context.out = output.bytes().data();
    context.outlen = static_cast<std::uint32_t>(inputs.output_length);
    context.pwd = input(password);
    context.pwdlen = static_cast<std::uint32_t>(password.size());
    context.salt = input(inputs.salt);
    context.saltlen = static_cast<std::uint32_t>(inputs.salt.size());
    context.ad = input(inputs.associated_data);
    context.adlen = static_cast<std::uint32_t>(inputs.associated_data.size());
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
