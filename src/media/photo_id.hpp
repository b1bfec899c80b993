#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// Whether `text` is exactly a photo's id: a version-4 UUID in lower-case hyphenated form, as
// the program makes them. Anything else never names a photo, in a reference or an address.
bool is_photo_id(std::string_view text);

// The ids of the photos a text refers to (`media:<id>`), each once, in order of first mention.
std::vector<std::string> photo_references(std::string_view text);

}  // namespace quillnest
