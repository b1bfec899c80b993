#pragma once

#include "media/decoded_photo.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace quillnest {

// Starts libvips for decoding photos that came from anywhere: only the loaders of the formats a
// photo may come in stay usable. False when libvips could not start.
bool start_photo_decoding(const char* program);

// Makes the copies of a photo that are kept: upright, in sRGB, with no metadata left, the longest
// side at most `photo_display_side` (never enlarged) and a thumbnail of it. The error is the
// reason the input was refused, in the words the person sees.
std::expected<DecodedPhoto, std::string> decode_photo(std::string_view input);

}  // namespace quillnest
