/*
 * Turns a password into a 32-byte wrapping key or into a stored verifier string, and checks a
 * password against such a string later. Checking a verifier and reading its cost both parse the
 * string first and then hand it to recipe_of, which converts the text fields into typed Argon2
 * inputs or refuses them. Checking goes on to run Argon2 with those inputs and compares the bytes.
 * The functions share no state, but a recipe borrows the hash bytes of its parsed string, so that
 * string has to outlive it.
 */
#include "crypto/key_derivation.hpp"

#include "base/random.hpp"
#include "crypto/base64.hpp"
#include "crypto/phc_string.hpp"

#include <argon2.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace quillnest {

namespace {

constexpr std::size_t verifier_salt_bytes = 16;
constexpr std::size_t longest_key_id = 8;
constexpr std::size_t longest_associated_data = 32;

// A decimal number as PHC strings write it: digits only, no leading zero.
std::optional<std::uint32_t> decimal_u32(std::string_view text) {
    // A lone "0" passes, while "007" is refused.
    if (text.size() > 1 && text.front() == '0') {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so the end check refuses "12x".
    // Empty text and 4294967296, one past the range, come back as errors.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<Argon2Variant> variant_named(std::string_view name) {
    if (name == "argon2id") {
        return Argon2Variant::Id;
    }
    if (name == "argon2i") {
        return Argon2Variant::I;
    }
    if (name == "argon2d") {
        return Argon2Variant::D;
    }
    return std::nullopt;
}

// Everything a PHC string says about how its hash was computed, or nothing when the string
// names something Argon2 does not do; that is a mismatch, not a malformed string.
struct Recipe {
    Argon2Inputs inputs;  // without the salt and the associated data, which live beside it
    SecretBytes salt;
    SecretBytes associated_data;
    std::span<const unsigned char> expected_hash;  // inside the parsed string
};

std::optional<Recipe> recipe_of(const PhcString& phc) {
    const auto variant = variant_named(phc.algorithm);
    // The grammar lets a string end before its salt or hash, but then there is nothing to
    // recompute or compare.
    if (!variant || !phc.salt || !phc.hash) {
        return std::nullopt;
    }
    // A string without a version predates version 1.3 of the algorithm.
    std::uint32_t version = ARGON2_VERSION_10;
    if (phc.version) {
        const auto parsed = decimal_u32(*phc.version);
        if (!parsed || (*parsed != ARGON2_VERSION_10 && *parsed != ARGON2_VERSION_13)) {
            return std::nullopt;
        }
        version = *parsed;
    }
    std::optional<std::uint32_t> memory;
    std::optional<std::uint32_t> passes;
    std::optional<std::uint32_t> lanes;
    std::optional<SecretBytes> associated_data;
    for (const auto& [name, value] : phc.parameters) {
        if (name == "m" || name == "t" || name == "p") {
            // Refers to the variable the letter selects, so the assignment below fills that one.
            // Only the number's form and 32-bit range are checked: "m=0" still gets through here.
            auto& target = name == "m" ? memory : name == "t" ? passes : lanes;
            target = decimal_u32(value);
            if (!target) {
                return std::nullopt;
            }
        } else if (name == "keyid" || name == "data") {
            // The key id names a secret that is not part of this hash; it only has to be valid.
            auto bytes = base64_decode(value, Padding::Forbidden);
            // The limits count decoded bytes: 43 unpadded Base64 characters of data make 32 bytes
            // and pass, 44 make 33 and are refused.
            const std::size_t most = name == "keyid" ? longest_key_id : longest_associated_data;
            if (!bytes || bytes->size() > most) {
                return std::nullopt;
            }
            if (name == "data") {
                associated_data.emplace(std::move(*bytes));
            }
        } else {
            return std::nullopt;
        }
    }
    if (!memory || !passes || !lanes) {
        return std::nullopt;
    }
    // The parser checked only the salt's characters, so text that is no whole Base64, such as a
    // single letter, is first noticed here.
    auto salt = base64_decode(*phc.salt, Padding::Forbidden);
    if (!salt) {
        return std::nullopt;
    }
    // The output length is that of the decoded hash, so a recomputed hash can be compared byte for
    // byte. Missing associated data becomes an empty buffer.
    return Recipe{
        .inputs = {.variant = *variant,
                   .version = version,
                   .cost = {.memory_kib = *memory, .passes = *passes, .lanes = *lanes},
                   .output_length = phc.hash->size()},
        .salt = std::move(*salt),
        .associated_data = associated_data ? std::move(*associated_data) : SecretBytes(),
        .expected_hash = phc.hash->bytes(),
    };
}

}  // namespace

Result<KeyEncryptionKey> derive_kek(std::span<const unsigned char> password,
                                    std::span<const unsigned char> salt, const Argon2Cost& cost) {
    auto output = argon2_hash(password, {.cost = cost, .salt = salt, .output_length = 32});
    if (!output) {
        return AppError::crypto("密钥派生失败: " + output.error());
    }
    KeyEncryptionKey kek;
    // The copy does not check its destination, so the output length asked for above must stay
    // equal to the key's 32 bytes.
    std::ranges::copy(output->bytes(), kek.bytes().begin());
    return kek;
}

Result<std::string> make_verifier(std::span<const unsigned char> password, const Argon2Cost& cost) {
    std::array<unsigned char, verifier_salt_bytes> salt{};
    fill_random(salt);
    auto hash = argon2_hash(password, {.cost = cost, .salt = salt, .output_length = 32});
    if (!hash) {
        return AppError::crypto("密码哈希失败: " + hash.error());
    }
    // The call above sets neither variant nor version, so the defaults of Argon2Inputs must agree
    // with the "argon2id" and "v=19" written here. The 16-byte salt becomes 22 characters and the
    // 32-byte hash 43.
    return "$argon2id$v=19$m=" + std::to_string(cost.memory_kib) +
           ",t=" + std::to_string(cost.passes) + ",p=" + std::to_string(cost.lanes) + "$" +
           base64_encode(salt, Padding::Forbidden) + "$" +
           base64_encode(hash->bytes(), Padding::Forbidden);
}

std::optional<Argon2Cost> verifier_cost(std::string_view verifier) {
    const auto phc = parse_phc_string(verifier);
    if (!phc) {
        return std::nullopt;
    }
    const auto recipe = recipe_of(*phc);
    if (!recipe) {
        return std::nullopt;
    }
    return recipe->inputs.cost;
}

Result<VerifierMatch> check_verifier(std::span<const unsigned char> password,
                                     std::string_view verifier) {
    auto phc = parse_phc_string(verifier);
    if (!phc) {
        return AppError::crypto("哈希解析失败: " + phc.error());
    }
    const auto recipe = recipe_of(*phc);
    if (!recipe) {
        // Broken grammar is an error, but a well-formed string that recipe_of refuses, such as one
        // naming another algorithm, simply does not match.
        return VerifierMatch::Mismatch;
    }
    Argon2Inputs inputs = recipe->inputs;
    // The inputs only point at these bytes, so recipe must stay alive until argon2_hash returns.
    inputs.salt = recipe->salt.bytes();
    inputs.associated_data = recipe->associated_data.bytes();
    const auto computed = argon2_hash(password, inputs);
    if (!computed) {
        return VerifierMatch::Mismatch;
    }
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not tell how
    // much of the hash was right.
    const bool same = CRYPTO_memcmp(computed->bytes().data(), recipe->expected_hash.data(),
                                    recipe->expected_hash.size()) == 0;
    return same ? VerifierMatch::Match : VerifierMatch::Mismatch;
}

}  // namespace quillnest
