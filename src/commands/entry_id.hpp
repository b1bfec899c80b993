#pragma once

#include <string>

namespace quillnest {

// A new version-4 UUID in lower-case hyphenated form, from the operating system's random
// source: xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx.
std::string new_entry_id();

}  // namespace quillnest
