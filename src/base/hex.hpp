#pragma once

#include <span>
#include <string>

namespace quillnest {

// Appends the bytes as lower-case hexadecimal digits, two a byte.
void append_hex(std::string& out, std::span<const unsigned char> bytes);

}  // namespace quillnest
