#include "crypto/key_wrap.hpp"

#include "crypto/base64.hpp"
#include "crypto/random.hpp"
#include "models/utf8.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace quillnest {

namespace {

constexpr std::size_t nonce_bytes = 12;
constexpr std::size_t tag_bytes = 16;

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

// OpenSSL's description of its most recent failure; the queue is emptied either way.
std::string openssl_reason(std::string_view fallback) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return std::string(fallback);
    }
    std::array<char, 256> text{};
    ERR_error_string_n(code, text.data(), text.size());
    return text.data();
}

enum class Direction { Encrypt, Decrypt };

// An AES-256-GCM context keyed with the key-encryption key, the nonce still to be set.
Result<CipherContext> keyed_context(const KeyEncryptionKey& kek, Direction direction,
                                    std::string_view step) {
    CipherContext context(EVP_CIPHER_CTX_new());
    const int encrypt = direction == Direction::Encrypt ? 1 : 0;
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, kek.bytes().data(),
                                      nullptr, encrypt) != 1) {
        return AppError::crypto(std::string(step) + openssl_reason("cipher set-up failed"));
    }
    return context;
}

int length(std::size_t size) {
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

Result<std::string> wrap_data_key(const KeyEncryptionKey& kek, const DataKey& data_key) {
    std::string plaintext = base64_encode(data_key.bytes(), Padding::Required);
    const SecretBytes secret_plaintext = SecretBytes::take(plaintext);

    const CipherContext context = TRY(keyed_context(kek, Direction::Encrypt, "创建加密器失败: "));

    std::vector<unsigned char> blob(nonce_bytes + secret_plaintext.size() + tag_bytes);
    const std::span nonce = std::span(blob).first(nonce_bytes);
    fill_random(nonce);
    const std::span ciphertext = std::span(blob).subspan(nonce_bytes, secret_plaintext.size());
    const std::span tag = std::span(blob).last(tag_bytes);

    int written = 0;
    int finished = 0;
    if (EVP_EncryptInit_ex(context.get(), nullptr, nullptr, nullptr, nonce.data()) != 1 ||
        EVP_EncryptUpdate(context.get(), ciphertext.data(), &written,
                          secret_plaintext.bytes().data(), length(secret_plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), ciphertext.data() + written, &finished) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag_bytes),
                            tag.data()) != 1) {
        return AppError::crypto("加密失败: " + openssl_reason("encryption failed"));
    }
    return base64_encode(blob, Padding::Required);
}

Result<DataKey> unwrap_data_key(const KeyEncryptionKey& kek, std::string_view stored) {
    auto blob = base64_decode(stored, Padding::Required);
    if (!blob) {
        return AppError::crypto("Base64 解码失败: " + blob.error());
    }
    if (blob->size() < nonce_bytes) {
        return AppError::crypto("加密数据格式错误");
    }
    const CipherContext context = TRY(keyed_context(kek, Direction::Decrypt, "创建解密器失败: "));

    const std::span sealed = std::span<const unsigned char>(blob->bytes()).subspan(nonce_bytes);
    if (sealed.size() < tag_bytes) {
        return AppError::crypto("解密失败: ciphertext is shorter than the authentication tag");
    }
    const auto nonce = std::span<const unsigned char>(blob->bytes()).first(nonce_bytes);
    const auto ciphertext = sealed.first(sealed.size() - tag_bytes);
    std::array<unsigned char, tag_bytes> tag{};
    std::ranges::copy(sealed.last(tag_bytes), tag.begin());

    SecretBytes plaintext(ciphertext.size());
    int written = 0;
    int finished = 0;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce_bytes),
                            nullptr) != 1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, nullptr, nonce.data()) != 1 ||
        EVP_DecryptUpdate(context.get(), plaintext.bytes().data(), &written, ciphertext.data(),
                          length(ciphertext.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag_bytes),
                            tag.data()) != 1) {
        return AppError::crypto("解密失败: " + openssl_reason("decryption failed"));
    }
    // The tag is checked here, in constant time, before the plaintext is used.
    if (EVP_DecryptFinal_ex(context.get(), plaintext.bytes().data() + written, &finished) != 1) {
        return AppError::crypto("解密失败: " + openssl_reason("authentication failed"));
    }

    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the plaintext's bytes as text
    const auto* chars = reinterpret_cast<const char*>(plaintext.bytes().data());
    const std::string_view text(chars, plaintext.size());
    if (auto problem = utf8_problem(text)) {
        return AppError::crypto("UTF-8 解码失败: " + *problem);
    }
    auto key_bytes = base64_decode(text, Padding::Required);
    if (!key_bytes) {
        return AppError::crypto("数据密钥解码失败: " + key_bytes.error());
    }
    if (key_bytes->size() != DataKey::size) {
        return AppError::crypto("数据密钥长度错误");
    }
    DataKey key;
    std::ranges::copy(key_bytes->bytes(), key.bytes().begin());
    return key;
}

}  // namespace quillnest
