#pragma once

#include <optional>
#include <string_view>

namespace quillnest {

// The image formats a photo may come in. Only the first two are ever stored.
enum class ImageKind { Jpeg, Webp, Png, Heif, Gif };

// The format the file's first bytes announce, whatever its name says.
std::optional<ImageKind> sniff_image(std::string_view head);

// The media type a stored copy is served with.
std::string_view media_type(ImageKind kind);

}  // namespace quillnest
