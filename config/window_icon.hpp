#pragma once

#include <array>
#include <cstddef>

// The window's default icon: 32 by 32 pixels of straight RGBA, rendered from the application's
// SVG icon when the program is built.
namespace quillnest::window_icon {

inline constexpr int size = 32;
inline constexpr std::size_t rgba_bytes = std::size_t{size} * size * 4;

extern const std::array<unsigned char, rgba_bytes> rgba;

}  // namespace quillnest::window_icon
