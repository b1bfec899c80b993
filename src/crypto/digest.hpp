#pragma once

#include <array>
#include <string_view>

namespace quillnest {

// The SHA-256 of the bytes: names made from what they name (ids of imported entries and photos),
// not a secret of any kind.
std::array<unsigned char, 32> sha256(std::string_view bytes);

}  // namespace quillnest
