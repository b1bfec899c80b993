#pragma once

#include <span>

namespace quillnest {

// Fills the buffer from the operating system's random source. The program cannot go on without
// it, so a failure ends the process.
void fill_random(std::span<unsigned char> buffer);

}  // namespace quillnest
