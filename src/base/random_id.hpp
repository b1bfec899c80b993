#pragma once

#include <array>
#include <string>

namespace quillnest {

// Sixteen bytes in the form of a version-4 UUID, their version and variant bits set.
std::string uuid_text(std::array<unsigned char, 16> bytes);

// A new version-4 UUID in lower-case hyphenated form, from the operating system's random
// source: xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx.
std::string new_entry_id();

}  // namespace quillnest
