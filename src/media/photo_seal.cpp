/*
 * Seals one stored copy of a photo with AES-GCM and opens it again. A sealed copy is laid out as
 * marker, nonce, ciphertext, tag, and both directions compute their offsets from that order. The
 * photo's id and variant are authenticated but not stored, so the caller must supply the same pair
 * to open a copy as was used to seal it.
 */
#include "media/photo_seal.hpp"

#include "base/random.hpp"
#include "crypto/aes_gcm.hpp"
#include "crypto/byte_view.hpp"

#include <array>
#include <span>

namespace quillnest {

namespace {

constexpr std::string_view sealed_marker = sealed_photo_marker;
// What sealing adds to an image's size. An empty image seals to exactly this many bytes, the
// shortest input that opening accepts.
constexpr std::size_t overhead = sealed_marker.size() + AesGcm::nonce_bytes + AesGcm::tag_bytes;

// Ties the ciphertext to its place: a thumbnail's bytes put where the display copy belongs fail to
// open. The zero bytes keep the fields apart. Changing any of this text would make photos already
// sealed unreadable.
std::string associated_data(std::string_view id, PhotoVariant variant) {
    std::string data = "photo";
    data += '\0';
    data += id;
    data += '\0';
    data += variant == PhotoVariant::Display ? "display" : "thumbnail";
    return data;
}

// The range must lie within the string, and the string must not be resized while the span is in
// use.
std::span<unsigned char> writable(std::string& bytes, std::size_t from, std::size_t count) {
    return bytes_of(bytes).subspan(from, count);
}

std::span<const unsigned char> readable(std::string_view bytes, std::size_t from,
                                        std::size_t count) {
    return bytes_of(bytes).subspan(from, count);
}

AppError crypto_failure(const std::string& reason) {
    return AppError::crypto("图片" + reason);
}

}  // namespace

bool is_sealed_photo(std::string_view stored) {
    return stored.starts_with(sealed_marker);
}

Result<std::string> seal_photo(std::string_view image, std::string_view id, PhotoVariant variant,
                               const DataKey& key) {
    auto cipher = AesGcm::create(key.bytes(), AesGcm::Direction::Encrypt);
    if (!cipher) {
        return crypto_failure("加密失败: " + cipher.error());
    }
    // Sized in full before any span is taken, so the buffer never moves under them. The marker
    // then replaces as many bytes as it has, which keeps the size.
    std::string stored(overhead + image.size(), '\0');
    stored.replace(0, sealed_marker.size(), sealed_marker);
    const std::size_t nonce_at = sealed_marker.size();
    const std::size_t text_at = nonce_at + AesGcm::nonce_bytes;
    const std::size_t tag_at = text_at + image.size();
    const auto nonce = writable(stored, nonce_at, AesGcm::nonce_bytes);
    // GCM loses its protection if a nonce repeats under one key, so each call draws a new one.
    fill_random(nonce);
    const auto sealed = cipher->seal(
        std::span<const unsigned char, AesGcm::nonce_bytes>(nonce.data(), AesGcm::nonce_bytes),
        associated_data(id, variant), readable(image, 0, image.size()),
        writable(stored, text_at, image.size()),
        std::span<unsigned char, AesGcm::tag_bytes>(
            writable(stored, tag_at, AesGcm::tag_bytes).data(), AesGcm::tag_bytes));
    if (!sealed) {
        return crypto_failure("加密失败: " + sealed.error());
    }
    return stored;
}

Result<std::string> open_photo(std::string_view stored, std::string_view id, PhotoVariant variant,
                               const DataKey& key) {
    // The length check also keeps the subtraction for the text size below from wrapping round to a
    // huge value.
    if (!is_sealed_photo(stored) || stored.size() < overhead) {
        return crypto_failure("解密失败: 不是加密的图片");
    }
    auto cipher = AesGcm::create(key.bytes(), AesGcm::Direction::Decrypt);
    if (!cipher) {
        return crypto_failure("解密失败: " + cipher.error());
    }
    const std::size_t nonce_at = sealed_marker.size();
    const std::size_t text_at = nonce_at + AesGcm::nonce_bytes;
    const std::size_t text_size = stored.size() - overhead;
    std::string image(text_size, '\0');
    const auto opened = cipher->open(
        std::span<const unsigned char, AesGcm::nonce_bytes>(
            readable(stored, nonce_at, AesGcm::nonce_bytes).data(), AesGcm::nonce_bytes),
        associated_data(id, variant), readable(stored, text_at, text_size),
        std::span<const unsigned char, AesGcm::tag_bytes>(
            readable(stored, text_at + text_size, AesGcm::tag_bytes).data(), AesGcm::tag_bytes),
        writable(image, 0, text_size));
    // A wrong key, id or variant, or a changed byte, fails the tag check, and whatever was written
    // to the image buffer is dropped.
    if (!opened) {
        return crypto_failure("解密失败: " + opened.error());
    }
    return image;
}

}  // namespace quillnest
