/*
 * Turns bytes into hexadecimal text, high half first: 0x2F adds "2f" to what `out` already holds.
 */
#include "base/hex.hpp"

#include <string_view>

namespace quillnest {

void append_hex(std::string& out, std::span<const unsigned char> bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    for (const unsigned char byte : bytes) {
        out += digits[byte >> 4U];
        out += digits[byte & 0x0FU];
    }
}

}  // namespace quillnest
