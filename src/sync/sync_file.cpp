/*
 * Turns sequence numbers and photo ids into file names and back, and encrypts contents so that
 * they open only with the associated data they were sealed with. A writer builds that data from
 * the diary, the device and the name, then hands it to seal_file with the plaintext; a reader has
 * to rebuild exactly the same string for open_file to succeed. The functions share no state and
 * touch no disk. A change to how names or associated data are spelled makes files sealed earlier
 * fail to open.
 */
#include "sync/sync_file.hpp"

#include "base/random.hpp"
#include "crypto/aes_gcm.hpp"
#include "crypto/base64.hpp"
#include "crypto/byte_view.hpp"
#include "media/photo_id.hpp"

#include <charconv>
#include <span>
#include <vector>

namespace quillnest {

namespace {

constexpr std::string_view change_suffix = ".change";
constexpr std::string_view snapshot_suffix = ".snapshot";
constexpr std::string_view photo_suffix = ".photo";
constexpr std::size_t sequence_digits = 10;

// The two kinds of name never look alike, so a numbered file's data never opens a photo's.
std::string associated_data(std::string_view diary_id, std::string_view device_id,
                            std::string_view file_name) {
    // The line breaks keep neighbouring fields apart: ids "ab" and "c" give a different string
    // from "a" and "bc", which plain joining would not.
    return "quillnest-sync/1\n" + std::string(diary_id) + '\n' + std::string(device_id) + '\n' +
           std::string(file_name);
}

}  // namespace

// Sequence 42 of kind Change becomes "0000000042.change". The padding gives the fixed width that
// parse_file_name insists on.
std::string file_name(const SyncFileName& name) {
    std::string digits = std::to_string(name.sequence);
    if (digits.size() < sequence_digits) {
        digits.insert(0, sequence_digits - digits.size(), '0');
    }
    return digits.append(name.kind == SyncFileKind::Change ? change_suffix : snapshot_suffix);
}

std::optional<SyncFileName> parse_file_name(std::string_view name) {
    SyncFileName parsed;
    std::string_view suffix;
    if (name.ends_with(change_suffix)) {
        suffix = change_suffix;
    } else if (name.ends_with(snapshot_suffix)) {
        suffix = snapshot_suffix;
        // The Change branch sets no kind because SyncFileName starts out as Change.
        parsed.kind = SyncFileKind::Snapshot;
    } else {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(0, name.size() - suffix.size());
    // An exact width leaves one spelling for a number, so "42.change" is not taken as a second
    // name for sequence 42.
    if (digits.size() != sequence_digits) {
        return std::nullopt;
    }
    // from_chars stops at the first character that is no digit, so "00000000x1" parses without an
    // error; comparing the end pointer catches it. It also accepts a minus sign, and "-000000001"
    // is ten characters long, so the test for less than 1 turns that away along with zero.
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), parsed.sequence);
    if (error != std::errc{} || end != digits.data() + digits.size() || parsed.sequence < 1) {
        return std::nullopt;
    }
    return parsed;
}

bool left_behind(std::string_view name) {
    return name.starts_with('.') || name.starts_with('~') || name.ends_with(".tmp") ||
           name.find(".sync-conflict-") != std::string_view::npos ||
           name.find(" (conflicted copy") != std::string_view::npos;
}

std::string photo_file_name(std::string_view photo_id) {
    return std::string(photo_id).append(photo_suffix);
}

std::optional<std::string> parse_photo_file_name(std::string_view name) {
    if (!name.ends_with(photo_suffix)) {
        return std::nullopt;
    }
    // The suffix test above keeps this subtraction from wrapping below zero.
    const std::string_view id = name.substr(0, name.size() - photo_suffix.size());
    return is_photo_id(id) ? std::optional<std::string>(id) : std::nullopt;
}

std::string file_associated_data(std::string_view diary_id, std::string_view device_id,
                                 const SyncFileName& name) {
    return associated_data(diary_id, device_id, file_name(name));
}

std::string photo_associated_data(std::string_view diary_id, std::string_view device_id,
                                  std::string_view photo_id) {
    return associated_data(diary_id, device_id, photo_file_name(photo_id));
}

Result<std::string> seal_file(const SyncKey& key, std::string_view associated_data,
                              std::string_view plaintext) {
    auto cipher = AesGcm::create(key.bytes(), AesGcm::Direction::Encrypt);
    if (!cipher) {
        return AppError::crypto("创建加密器失败: " + cipher.error());
    }
    // Nonce, ciphertext and tag share one buffer: 100 bytes of plaintext make 12 + 100 + 16 = 128.
    // Empty plaintext makes 28, the shortest input open_file accepts.
    std::vector<unsigned char> sealed(AesGcm::nonce_bytes + plaintext.size() + AesGcm::tag_bytes);
    const std::span all(sealed);
    const auto nonce = all.first<AesGcm::nonce_bytes>();
    // Must run before sealing, and for each file anew: GCM loses its protection when a nonce is
    // used twice under one key.
    fill_random(nonce);
    if (auto done = cipher->seal(nonce, associated_data, bytes_of(plaintext),
                                 all.subspan(AesGcm::nonce_bytes, plaintext.size()),
                                 all.last<AesGcm::tag_bytes>());
        !done) {
        return AppError::crypto("加密失败: " + done.error());
    }
    return std::string(sealed.begin(), sealed.end());
}

std::expected<std::string, std::string> open_file(const SyncKey& key,
                                                  std::string_view associated_data,
                                                  std::string_view sealed) {
    // Checked before the length is computed, because that unsigned subtraction would wrap to a
    // huge buffer size for anything under 28 bytes.
    if (sealed.size() < AesGcm::nonce_bytes + AesGcm::tag_bytes) {
        return std::unexpected("文件不完整");
    }
    auto cipher = AesGcm::create(key.bytes(), AesGcm::Direction::Decrypt);
    if (!cipher) {
        return std::unexpected(cipher.error());
    }
    const auto all = bytes_of(sealed);
    const std::size_t length = sealed.size() - AesGcm::nonce_bytes - AesGcm::tag_bytes;
    std::vector<unsigned char> plaintext(length);
    if (auto opened = cipher->open(all.first<AesGcm::nonce_bytes>(), associated_data,
                                   all.subspan(AesGcm::nonce_bytes, length),
                                   all.last<AesGcm::tag_bytes>(), plaintext);
        !opened) {
        // The plaintext buffer is dropped here, so bytes whose tag did not match never reach the
        // caller.
        return std::unexpected("校验失败");
    }
    return std::string(plaintext.begin(), plaintext.end());
}

std::string file_tag(std::string_view sealed) {
    // Only the end of the input counts, so the last 16 bytes of a file give the same result as the
    // whole file. Shorter input is encoded entire, and empty input gives an empty string.
    const std::size_t length = std::min(sealed.size(), AesGcm::tag_bytes);
    return base64_encode(bytes_of(sealed.substr(sealed.size() - length)), Padding::Required);
}

}  // namespace quillnest
