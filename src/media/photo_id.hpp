#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// Whether `text` is exactly a photo's id: a version-4 UUID in lower-case hyphenated form, as
// the program makes them. Anything else never names a photo, in a reference or an address.
bool is_photo_id(std::string_view text);

// Whether a file name in the folder of photos names a stored copy: an id, or an id and ".thumb".
bool is_photo_file_name(std::string_view name);

// The ids of the photos a text refers to (`media:<id>`), each once, in order of first mention.
std::vector<std::string> photo_references(std::string_view text);

}  // namespace quillnest
