/*
 * Turns a text field into a self-contained stored string and back: a prefix, then the Base64 of 12
 * nonce bytes, the ciphertext and 16 tag bytes. Sealing and opening build the same associated data
 * from column and id, so both must be given the same pair. They share member buffers and a pool of
 * nonces, so one object must not be used by two threads at once; twin makes another for that.
 */
#include "crypto/entry_cipher.hpp"

#include "base/random.hpp"
#include "crypto/base64.hpp"
#include "crypto/byte_view.hpp"

namespace quillnest {

// Column "a" with id "bc" and column "ab" with id "c" differ only through the NUL. The result
// lives in a member that the next call overwrites, and changing its layout would stop stored
// values from opening.
const std::string& EntryCipher::associated_data(std::string_view id, std::string_view column) {
    m_associated.assign(column);
    m_associated.push_back('\0');
    m_associated.append(id);
    return m_associated;
}

Result<EntryCipher> EntryCipher::create(const DataKey& key) {
    auto sealer = AesGcm::create(key.bytes(), AesGcm::Direction::Encrypt);
    if (!sealer) {
        return AppError::crypto("创建加密器失败: " + sealer.error());
    }
    auto opener = AesGcm::create(key.bytes(), AesGcm::Direction::Decrypt);
    if (!opener) {
        return AppError::crypto("创建解密器失败: " + opener.error());
    }
    return EntryCipher(std::move(*sealer), std::move(*opener));
}

Result<EntryCipher> EntryCipher::twin() const {
    auto sealer = m_sealer.twin();
    auto opener = m_opener.twin();
    if (!sealer || !opener) {
        return AppError::crypto("创建解密器失败: " + (sealer ? opener.error() : sealer.error()));
    }
    // The twin starts with an unfilled nonce pool of its own. Copying the pool would repeat nonces
    // under the same key, which breaks GCM.
    return EntryCipher(std::move(*sealer), std::move(*opener));
}

std::span<const unsigned char, AesGcm::nonce_bytes> EntryCipher::next_nonce() {
    // The pool holds 21 nonces of 12 bytes, 252 in all, so the count lands exactly on the size. It
    // also starts there, which makes the first call fill the pool.
    if (m_nonces_used == m_nonces.size()) {
        fill_random(m_nonces);
        m_nonces_used = 0;
    }
    const auto nonce = std::span(m_nonces).subspan(m_nonces_used).first<AesGcm::nonce_bytes>();
    m_nonces_used += AesGcm::nonce_bytes;
    return nonce;
}

Result<std::string> EntryCipher::seal(std::string_view text, std::string_view id,
                                      std::string_view column) {
    // A text of 5 bytes makes a blob of 12 + 5 + 16 = 33 bytes, stored as 44 Base64 characters
    // after the prefix.
    std::vector<unsigned char> blob(AesGcm::nonce_bytes + text.size() + AesGcm::tag_bytes);
    const std::span nonce = std::span(blob).first<AesGcm::nonce_bytes>();
    std::ranges::copy(next_nonce(), nonce.begin());
    const std::span ciphertext = std::span(blob).subspan(AesGcm::nonce_bytes, text.size());
    const std::span tag = std::span(blob).last<AesGcm::tag_bytes>();
    if (auto sealed =
            m_sealer.seal(nonce, associated_data(id, column), bytes_of(text), ciphertext, tag);
        !sealed) {
        return AppError::crypto("加密失败: " + sealed.error());
    }
    std::string stored(sealed_prefix);
    stored += base64_encode(blob, Padding::Required);
    return stored;
}

std::expected<std::string_view, std::string> EntryCipher::open(std::string_view stored,
                                                               std::string_view id,
                                                               std::string_view column) {
    const auto failure = [&](std::string_view what) {
        return std::unexpected("条目 " + std::string(id) + " 的 " + std::string(column) + ": " +
                               std::string(what));
    };
    if (!stored.starts_with(sealed_prefix)) {
        return failure("不是加密的值");
    }
    const std::string_view encoded = stored.substr(sealed_prefix.size());
    const auto size = base64_decoded_size(encoded, Padding::Required);
    if (!size) {
        return failure("Base64 无效: " + size.error());
    }
    // base64_decode_into needs a buffer of exactly the decoded size.
    m_sealed.resize(*size);
    if (auto decoded = base64_decode_into(encoded, Padding::Required, m_sealed); !decoded) {
        return failure("Base64 无效: " + decoded.error());
    }
    // Must precede the subtraction below, which is unsigned and would wrap. Exactly 28 bytes pass:
    // that is a sealed empty text.
    if (m_sealed.size() < AesGcm::nonce_bytes + AesGcm::tag_bytes) {
        return failure("数据过短");
    }
    const std::span<const unsigned char> bytes = m_sealed;
    const auto ciphertext =
        bytes.subspan(AesGcm::nonce_bytes, bytes.size() - AesGcm::nonce_bytes - AesGcm::tag_bytes);
    m_text.resize(ciphertext.size());
    if (auto opened = m_opener.open(bytes.first<AesGcm::nonce_bytes>(), associated_data(id, column),
                                    ciphertext, bytes.last<AesGcm::tag_bytes>(), bytes_of(m_text));
        !opened) {
        return failure("认证失败 (" + opened.error() + ")");
    }
    // Reached only once the tag has matched; the view points into a buffer that the next open
    // overwrites.
    return std::string_view(m_text);
}

}  // namespace quillnest
