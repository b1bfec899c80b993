#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace quillnest {

// Sixteen bytes in the form of a version-4 UUID, their version and variant bits set.
std::string uuid_text(std::array<unsigned char, 16> bytes);

// A new version-4 UUID in lower-case hyphenated form, from the operating system's random
// source: xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx. Entries, diaries and photos are named so.
std::string random_uuid();

// `byte_count` bytes from the operating system's random source, as lower-case hexadecimal digits.
std::string random_hex(std::size_t byte_count);

}  // namespace quillnest
