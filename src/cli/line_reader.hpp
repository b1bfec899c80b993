#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace quillnest::cli {

enum class LineStatus { Line, TooLong, End };

// Reads the next line without its newline. A line longer than `max_bytes` is skipped to its
// end and reported as TooLong, so a runaway input never takes all memory.
LineStatus read_line(std::istream& in, std::string& line, std::size_t max_bytes);

}  // namespace quillnest::cli
