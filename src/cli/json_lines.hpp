#pragma once

#include "commands/app_state.hpp"

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace quillnest::cli {

// The longest input line that is read; anything longer is answered with an error.
inline constexpr std::size_t max_line_bytes = std::size_t{64} * 1024 * 1024;

// The one output line (without its newline) that answers one input line:
// {"ok":RESULT} or {"err":"TEXT"}.
std::string answer_line(AppState& state, std::string_view line);

// Answers every input line with one output line, flushed at once, until the input ends.
void serve(AppState& state, std::istream& in, std::ostream& out);

}  // namespace quillnest::cli
