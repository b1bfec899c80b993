#pragma once

#include <string_view>

namespace quillnest {

// Writes the message to standard error and ends the process abnormally. Only for states the
// program cannot continue from: a broken random source, a poisoned connection lock.
[[noreturn]] void fatal(std::string_view message);

}  // namespace quillnest
