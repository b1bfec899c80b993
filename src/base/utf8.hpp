#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

// Why the bytes are not well-formed UTF-8 (overlong forms, surrogates and code points above
// U+10FFFF included), or nothing when they are.
std::optional<std::string> utf8_problem(std::string_view bytes);

}  // namespace quillnest
