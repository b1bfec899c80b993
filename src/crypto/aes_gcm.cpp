/*
 * Runs AES-256-GCM through an OpenSSL context that keeps its key between messages. Creation loads
 * the key and fixes the direction; after that each message only supplies a new nonce, then its
 * associated data, its content and its tag, in that order. Failures are returned as text taken
 * from OpenSSL's error queue. A cipher changes its context with each message, so concurrent use
 * needs a twin.
 */
#include "crypto/aes_gcm.hpp"

#include "crypto/byte_view.hpp"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/params.h>

#include <algorithm>
#include <array>
#include <climits>

namespace quillnest {

namespace {

// Sizes go to OpenSSL as int; a value near INT_MAX bytes is refused by the caller long before.
int length(std::size_t size) {
    // Clamping keeps the cast from turning a larger size into a negative or shortened length.
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

std::string openssl_reason(std::string_view fallback) {
    const unsigned long code = ERR_get_error();
    // Emptying the queue keeps errors left over from this failure from being reported as the
    // reason for a later one.
    ERR_clear_error();
    if (code == 0) {
        return std::string(fallback);
    }
    std::array<char, 256> text{};
    // The call cuts the description to the buffer and ends it with a zero byte, so the array can
    // be returned as a C string.
    ERR_error_string_n(code, text.data(), text.size());
    return text.data();
}

std::expected<AesGcm, std::string> AesGcm::create(std::span<const unsigned char, key_bytes> key,
                                                  Direction direction) {
    Context context(EVP_CIPHER_CTX_new());
    const int encrypt = direction == Direction::Encrypt ? 1 : 0;
    // The key is loaded without a nonce, which comes with each message. The nonce length is set
    // second because the control call acts on the cipher chosen by the first call.
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nullptr,
                          encrypt) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce_bytes),
                            nullptr) != 1) {
        return std::unexpected(openssl_reason("cipher set-up failed"));
    }
    return AesGcm(std::move(context));
}

// Copying the context carries over the key that is already set up, so the caller need not keep the
// key for making twins.
std::expected<AesGcm, std::string> AesGcm::twin() const {
    Context context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CIPHER_CTX_copy(context.get(), m_context.get()) != 1) {
        return std::unexpected(openssl_reason("cipher copy failed"));
    }
    return AesGcm(std::move(context));
}

std::expected<void, std::string> AesGcm::seal(std::span<const unsigned char, nonce_bytes> nonce,
                                              std::string_view associated_data,
                                              std::span<const unsigned char> plaintext,
                                              std::span<unsigned char> ciphertext,
                                              std::span<unsigned char, tag_bytes> tag) {
    int written = 0;
    int finished = 0;
    int ignored = 0;
    // Null for cipher and key keeps those already loaded and restarts the context with this nonce.
    // A nonce must not be repeated under one key, since GCM would then lose both secrecy and
    // authenticity. Associated data goes in before the plaintext, marked by a null output pointer,
    // and is skipped when empty. The tag exists only after the final call, which itself adds no
    // bytes in GCM.
    if (EVP_EncryptInit_ex(m_context.get(), nullptr, nullptr, nullptr, nonce.data()) != 1 ||
        (!associated_data.empty() &&
         EVP_EncryptUpdate(m_context.get(), nullptr, &ignored, bytes_of(associated_data).data(),
                           length(associated_data.size())) != 1) ||
        EVP_EncryptUpdate(m_context.get(), ciphertext.data(), &written, plaintext.data(),
                          length(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(m_context.get(), ciphertext.data() + written, &finished) != 1 ||
        EVP_CIPHER_CTX_ctrl(m_context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag_bytes),
                            tag.data()) != 1) {
        return std::unexpected(openssl_reason("encryption failed"));
    }
    return {};
}

std::expected<void, std::string> AesGcm::open(std::span<const unsigned char, nonce_bytes> nonce,
                                              std::string_view associated_data,
                                              std::span<const unsigned char> ciphertext,
                                              std::span<const unsigned char, tag_bytes> tag,
                                              std::span<unsigned char> plaintext) {
    // OpenSSL's parameter takes a non-const pointer, so the tag is copied. The copy has to live
    // until the parameters have been set.
    std::array<unsigned char, tag_bytes> expected_tag{};
    std::ranges::copy(tag, expected_tag.begin());
    // Set as a parameter of its own: the general control call goes through every parameter the
    // cipher knows, which costs more than the decryption of a short value.
    const std::array parameters{
        OSSL_PARAM_construct_octet_string(OSSL_CIPHER_PARAM_AEAD_TAG, expected_tag.data(),
                                          expected_tag.size()),
        OSSL_PARAM_construct_end()};
    int written = 0;
    int finished = 0;
    int ignored = 0;
    // The expected tag must be in place before the final call compares it. By then the decrypted
    // bytes are already in the output, not yet authenticated.
    if (EVP_DecryptInit_ex(m_context.get(), nullptr, nullptr, nullptr, nonce.data()) != 1 ||
        (!associated_data.empty() &&
         EVP_DecryptUpdate(m_context.get(), nullptr, &ignored, bytes_of(associated_data).data(),
                           length(associated_data.size())) != 1) ||
        EVP_DecryptUpdate(m_context.get(), plaintext.data(), &written, ciphertext.data(),
                          length(ciphertext.size())) != 1 ||
        EVP_CIPHER_CTX_set_params(m_context.get(), parameters.data()) != 1) {
        return std::unexpected(openssl_reason("decryption failed"));
    }
    // The tag is checked here, in constant time, before the plaintext is used.
    if (EVP_DecryptFinal_ex(m_context.get(), plaintext.data() + written, &finished) != 1) {
        // A wrong key, nonce, tag or associated data and an altered ciphertext all end here and
        // cannot be told apart.
        return std::unexpected(openssl_reason("authentication failed"));
    }
    return {};
}

}  // namespace quillnest
