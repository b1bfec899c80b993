#pragma once

#include <openssl/evp.h>

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quillnest {

// AES-256-GCM under one 32-byte key, with 96-bit nonces and 128-bit tags. The key is set up once,
// so that sealing or opening many small values costs only the cipher's own work.
class AesGcm {
  public:
    static constexpr std::size_t key_bytes = 32;
    static constexpr std::size_t nonce_bytes = 12;
    static constexpr std::size_t tag_bytes = 16;

    enum class Direction { Encrypt, Decrypt };

    // A failure is OpenSSL's description of it.
    static std::expected<AesGcm, std::string> create(std::span<const unsigned char, key_bytes> key,
                                                     Direction direction);

    // A second cipher with the same key and direction, for another thread.
    [[nodiscard]] std::expected<AesGcm, std::string> twin() const;

    // Encrypts `plaintext` into `ciphertext` (of the same size) and writes the tag. Only for an
    // encrypting cipher.
    std::expected<void, std::string> seal(std::span<const unsigned char, nonce_bytes> nonce,
                                          std::string_view associated_data,
                                          std::span<const unsigned char> plaintext,
                                          std::span<unsigned char> ciphertext,
                                          std::span<unsigned char, tag_bytes> tag);

    // Decrypts `ciphertext` into `plaintext` (of the same size) and checks the tag in constant
    // time; on a failure `plaintext` holds nothing to be used. Only for a decrypting cipher.
    std::expected<void, std::string> open(std::span<const unsigned char, nonce_bytes> nonce,
                                          std::string_view associated_data,
                                          std::span<const unsigned char> ciphertext,
                                          std::span<const unsigned char, tag_bytes> tag,
                                          std::span<unsigned char> plaintext);

  private:
    struct ContextFree {
        void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
    };
    using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

    explicit AesGcm(Context context) : m_context(std::move(context)) {}

    Context m_context;
};

// OpenSSL's description of its most recent failure, or `fallback` when it recorded none; its
// queue of failures is emptied either way.
std::string openssl_reason(std::string_view fallback);

}  // namespace quillnest
