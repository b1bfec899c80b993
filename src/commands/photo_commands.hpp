#pragma once

#include "base/decoded.hpp"
#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "media/photo_store.hpp"
#include "models/added_photo.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace quillnest {

// An image handed over by the page: Base64 text, padded, as the browser's readers write it.
Decoded<std::string> decode_image_data(const nlohmann::json& value);

// Decodes the photo in the file at `path` and stores what is kept of it.
Result<AddedPhoto> add_photo_from_file(AppState& state, const std::string& path);
// The same for the bytes of an image the page was given (pasted or dropped).
Result<AddedPhoto> add_photo_from_bytes(AppState& state, std::string_view bytes);

// Deletes the photos no entry refers to: those left by an edit that was never saved, or by a
// change whose clean-up failed. At unlock, before anything can refer to a new photo.
void collect_unused_photos(AppState& state);

// What the page's `/media/<id>` or `/media/<id>?thumb` serves: the stored copy, opened. A
// NotFound error for any other path, for an id no photo has, and while the diary is locked the
// lock's own error.
Result<StoredImage> read_media(AppState& state, std::string_view path_and_query);

}  // namespace quillnest
