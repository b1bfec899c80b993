#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillnest {

// What the decoder takes in, checked before a pixel is decoded: the file's size, and the image's
// sides and pixels as its header states them, so that a small file claiming a huge image is
// refused for the cost of reading its header.
inline constexpr std::size_t photo_max_input_bytes = std::size_t{50} * 1024 * 1024;
inline constexpr std::uint64_t photo_max_pixels = 100'000'000;
inline constexpr int photo_max_side = 16'384;
// What the decoder may spend: processor seconds (the kernel stops it past them) and address
// space, enough for the largest image the limits above let through.
inline constexpr int photo_cpu_seconds = 30;
inline constexpr std::uint64_t photo_address_space = std::uint64_t{3} * 1024 * 1024 * 1024;

// What is kept of a photo: a copy whose longest side is at most this, and a small one for lists.
inline constexpr int photo_display_side = 2048;
inline constexpr int photo_thumbnail_side = 320;

// Why a file is refused before it reaches a decoder, in the words the person sees; the decoder
// process and the app both say them.
inline constexpr std::string_view photo_too_large = "文件超过 50 MB";
inline constexpr std::string_view photo_not_supported = "不是 JPEG、PNG、WebP、HEIC 或 GIF 图片";

}  // namespace quillnest
