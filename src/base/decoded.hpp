#pragma once

#include <expected>
#include <string>

namespace quillnest {

// A decoded value, or the reason why the input does not decode.
template <typename T>
using Decoded = std::expected<T, std::string>;

}  // namespace quillnest
