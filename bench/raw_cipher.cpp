/*
 * Decrypts and authenticates one sealed byte string with OpenSSL's AES-256-GCM, keeping no state
 * between calls. The input is split by position into nonce, ciphertext and tag, and the plaintext
 * is returned only once the tag has matched. A failed step throws, so no unauthenticated text
 * reaches the caller.
 */
#include "raw_cipher.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace quillnest::bench {

namespace {

constexpr int nonce_bytes = 12;
constexpr int tag_bytes = 16;

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

const unsigned char* bytes_of(std::string_view text) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the bytes of the text
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::string raw_gcm_open(const std::array<unsigned char, 32>& key, std::string_view associated_data,
                         std::string_view sealed) {
    if (sealed.size() < nonce_bytes + tag_bytes) {
        throw std::runtime_error("sealed bytes cut short");
    }
    const std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
    // The check above keeps this from going negative. For 48 sealed bytes it gives 48 - 12 - 16 =
    // 20, so the ciphertext starts at offset 12 and the tag at offset 32.
    const int length = static_cast<int>(sealed.size()) - nonce_bytes - tag_bytes;
    std::string plaintext(static_cast<std::size_t>(length), '\0');
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the string is the output buffer
    auto* output = reinterpret_cast<unsigned char*>(plaintext.data());
    const unsigned char* input = bytes_of(sealed);
    // OpenSSL's tag setter takes a pointer it does not write through.
    std::array<unsigned char, tag_bytes> tag{};
    std::copy_n(input + nonce_bytes + length, tag_bytes, tag.begin());
    int written = 0;
    int last = 0;
    // The order matters: associated data goes in with a null output before the ciphertext, and the
    // tag must be set before the final call, which compares it. The second update overwrites
    // `written`, which then holds the plaintext length.
    const bool opened =
        context != nullptr &&
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), input) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &written, bytes_of(associated_data),
                          static_cast<int>(associated_data.size())) == 1 &&
        EVP_DecryptUpdate(context.get(), output, &written, input + nonce_bytes, length) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tag_bytes, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), output + written, &last) == 1;
    if (!opened) {
        throw std::runtime_error("the sealed bytes do not open");
    }
    return plaintext;
}

}  // namespace quillnest::bench
