/*
 * Encrypts the data key into a storable text and turns that text back into a key. Wrapping lays
 * out nonce, ciphertext and tag in one buffer and encodes it; unwrapping decodes it, cuts it at
 * the same offsets and checks each layer before using the next. Both directions must agree on the
 * layout, the padding and the empty associated data, or stored keys can no longer be opened.
 */
#include "crypto/key_wrap.hpp"

#include "base/random.hpp"
#include "base/utf8.hpp"
#include "crypto/aes_gcm.hpp"
#include "crypto/base64.hpp"

#include <algorithm>

namespace quillnest {

namespace {

constexpr std::size_t nonce_bytes = AesGcm::nonce_bytes;
constexpr std::size_t tag_bytes = AesGcm::tag_bytes;

}  // namespace

// Both key types are aliases of SecretArray<32>, so the compiler does not notice swapped
// arguments.
Result<std::string> wrap_data_key(const KeyEncryptionKey& kek, const DataKey& data_key) {
    std::string plaintext = base64_encode(data_key.bytes(), Padding::Required);
    // From here on the string is wiped and empty; only secret_plaintext holds the key's text.
    const SecretBytes secret_plaintext = SecretBytes::take(plaintext);

    auto cipher = AesGcm::create(kek.bytes(), AesGcm::Direction::Encrypt);
    if (!cipher) {
        return AppError::crypto("创建加密器失败: " + cipher.error());
    }

    // Sized in full before the spans below are taken, since growing the vector would leave them
    // dangling. A 32-byte key is 44 Base64 characters, so the blob has 12 + 44 + 16 = 72 bytes.
    std::vector<unsigned char> blob(nonce_bytes + secret_plaintext.size() + tag_bytes);
    const std::span nonce = std::span(blob).first<nonce_bytes>();
    // Must come before sealing: GCM loses its protection when a nonce repeats under the same key.
    fill_random(nonce);
    const std::span ciphertext = std::span(blob).subspan(nonce_bytes, secret_plaintext.size());
    const std::span tag = std::span(blob).last<tag_bytes>();
    if (auto sealed = cipher->seal(nonce, {}, secret_plaintext.bytes(), ciphertext, tag); !sealed) {
        return AppError::crypto("加密失败: " + sealed.error());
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
    auto cipher = AesGcm::create(kek.bytes(), AesGcm::Direction::Decrypt);
    if (!cipher) {
        return AppError::crypto("创建解密器失败: " + cipher.error());
    }

    const std::span sealed = std::span<const unsigned char>(blob->bytes()).subspan(nonce_bytes);
    // Keeps the subtraction below from wrapping around. A 20-byte blob passes the nonce check but
    // leaves 8 bytes here, fewer than the tag's 16.
    if (sealed.size() < tag_bytes) {
        return AppError::crypto("解密失败: ciphertext is shorter than the authentication tag");
    }
    const auto nonce = std::span<const unsigned char>(blob->bytes()).first<nonce_bytes>();
    const auto ciphertext = sealed.first(sealed.size() - tag_bytes);
    SecretBytes plaintext(ciphertext.size());
    if (auto opened =
            cipher->open(nonce, {}, ciphertext, sealed.last<tag_bytes>(), plaintext.bytes());
        !opened) {
        return AppError::crypto("解密失败: " + opened.error());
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
    // The copy below writes into a fixed 32-byte key without checking, so a longer or shorter
    // result has to be stopped first.
    if (key_bytes->size() != DataKey::size) {
        return AppError::crypto("数据密钥长度错误");
    }
    DataKey key;
    std::ranges::copy(key_bytes->bytes(), key.bytes().begin());
    return key;
}

}  // namespace quillnest
