#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

// Why the bytes are not well-formed UTF-8 (overlong forms, surrogates and code points above
// U+10FFFF included), or nothing when they are.
std::optional<std::string> utf8_problem(std::string_view bytes);

// One character of a UTF-8 text and the bytes it takes.
struct CodePoint {
    char32_t value = 0;
    std::size_t length = 1;
};
// The character at `place`; a byte that does not start a well-formed one stands for U+FFFD on its
// own, so that any bytes are walked to their end.
CodePoint code_point_at(std::string_view text, std::size_t place);
// Appends the character's UTF-8 bytes.
void append_utf8(std::string& out, char32_t value);

}  // namespace quillnest
