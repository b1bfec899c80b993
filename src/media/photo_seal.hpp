#pragma once

#include "base/result.hpp"
#include "crypto/secret_bytes.hpp"
#include "media/photo_id.hpp"

#include <string>
#include <string_view>

namespace quillnest {

// How sealed bytes begin.
inline constexpr std::string_view sealed_photo_marker = "QNP1";

// Whether stored bytes are sealed; a plain copy is the image itself, which never starts so.
bool is_sealed_photo(std::string_view stored);

// A copy of a photo sealed under the photo key (see photo_key.hpp): a marker, then AES-256-GCM's
// nonce, ciphertext and tag. The associated data names the photo and the copy, so that bytes moved
// to another photo's name, or a thumbnail put in place of the display copy, do not open.
Result<std::string> seal_photo(std::string_view image, std::string_view id, PhotoVariant variant,
                               const DataKey& key);
// The image in sealed bytes; a Crypto error when they are damaged, moved or under another key.
Result<std::string> open_photo(std::string_view stored, std::string_view id, PhotoVariant variant,
                               const DataKey& key);

}  // namespace quillnest
