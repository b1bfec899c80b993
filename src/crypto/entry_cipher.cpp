#include "crypto/entry_cipher.hpp"

#include "crypto/base64.hpp"
#include "crypto/random.hpp"

namespace quillnest {

namespace {

// The column and the entry, kept apart by a NUL that no column name contains.
std::string associated_data(std::string_view id, std::string_view column) {
    std::string data;
    data.reserve(column.size() + 1 + id.size());
    data.append(column);
    data.push_back('\0');
    data.append(id);
    return data;
}

// NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the bytes of a text
std::span<const unsigned char> bytes_of(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): a text's buffer as bytes
std::span<unsigned char> bytes_of(std::string& text) {
    return {reinterpret_cast<unsigned char*>(text.data()), text.size()};
}

}  // namespace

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

std::span<const unsigned char, AesGcm::nonce_bytes> EntryCipher::next_nonce() {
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

std::expected<std::string, std::string> EntryCipher::open(std::string_view stored,
                                                          std::string_view id,
                                                          std::string_view column) {
    const auto failure = [&](std::string_view what) {
        return std::unexpected("条目 " + std::string(id) + " 的 " + std::string(column) + ": " +
                               std::string(what));
    };
    if (!stored.starts_with(sealed_prefix)) {
        return failure("不是加密的值");
    }
    auto blob = base64_decode(stored.substr(sealed_prefix.size()), Padding::Required);
    if (!blob) {
        return failure("Base64 无效: " + blob.error());
    }
    if (blob->size() < AesGcm::nonce_bytes + AesGcm::tag_bytes) {
        return failure("数据过短");
    }
    const std::span<const unsigned char> bytes = blob->bytes();
    const auto ciphertext =
        bytes.subspan(AesGcm::nonce_bytes, bytes.size() - AesGcm::nonce_bytes - AesGcm::tag_bytes);
    std::string text(ciphertext.size(), '\0');
    if (auto opened = m_opener.open(bytes.first<AesGcm::nonce_bytes>(), associated_data(id, column),
                                    ciphertext, bytes.last<AesGcm::tag_bytes>(), bytes_of(text));
        !opened) {
        return failure("认证失败 (" + opened.error() + ")");
    }
    return text;
}

}  // namespace quillnest
