#pragma once

#include "media/image_kind.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace quillnest {

// One stored copy of a photo: its format, its size in pixels and its bytes.
struct EncodedImage {
    ImageKind kind = ImageKind::Jpeg;
    int width = 0;
    int height = 0;
    std::string bytes;
};

// What the decoder makes of a photo: the copy the entry shows and the one lists show.
struct DecodedPhoto {
    EncodedImage display;
    EncodedImage thumbnail;
};

// What the decoder process writes to its output: the photo, or the reason it refused the input,
// in the words the person sees.
std::string frame_photo(const DecodedPhoto& photo);
std::string frame_refusal(std::string_view reason);

// Reads the decoder's output. The answer's error is the refusal's reason, or a reason of its own
// when the output is not such a frame or holds an image that is not one of the stored kinds,
// larger than a copy can be, or of another format than it says.
std::expected<DecodedPhoto, std::string> read_photo_frame(std::string_view frame);

}  // namespace quillnest
