#pragma once

#include "base/result.hpp"
#include "crypto/secret_bytes.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

// The key every file in a sync folder is sealed under, shared by the devices of one diary.
using SyncKey = SecretArray<32>;

enum class SyncFileKind { Change, Snapshot };

// A file of a device folder: its number in the device's own sequence, and what it holds. The
// name says nothing more, so it reveals no entry, title or date.
struct SyncFileName {
    std::int64_t sequence = 0;
    SyncFileKind kind = SyncFileKind::Change;

    friend auto operator<=>(const SyncFileName&, const SyncFileName&) = default;
};

std::string file_name(const SyncFileName& name);
// The file's place and kind, or nothing for a name this program never writes.
std::optional<SyncFileName> parse_file_name(std::string_view name);

// A photo a device carries: `<photo-id>.photo`, beside its numbered files. Photo ids are
// random, so the name tells no more than that the diary holds a photo.
std::string photo_file_name(std::string_view photo_id);
// The photo's id, or nothing for any other name.
std::optional<std::string> parse_photo_file_name(std::string_view name);

// What file-sync tools leave behind (their temporary and conflict files) and this program's own
// temporary files; never read.
bool left_behind(std::string_view name);

// Binds a file to its diary, its writer, its place and its kind, so that a file renamed, moved
// to another device's folder or taken from another diary does not open.
std::string file_associated_data(std::string_view diary_id, std::string_view device_id,
                                 const SyncFileName& name);
// The same for a photo's file.
std::string photo_associated_data(std::string_view diary_id, std::string_view device_id,
                                  std::string_view photo_id);

// AES-256-GCM with a fresh nonce: nonce (12 bytes), ciphertext, tag (16 bytes).
Result<std::string> seal_file(const SyncKey& key, std::string_view associated_data,
                              std::string_view plaintext);
// The plaintext, or why the bytes do not open (cut short, damaged, another key or place).
std::expected<std::string, std::string> open_file(const SyncKey& key,
                                                  std::string_view associated_data,
                                                  std::string_view sealed);
// The tag at the end of a sealed file, which tells one writing of a file from another.
std::string file_tag(std::string_view sealed);

}  // namespace quillnest
