#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace quillnest {

// JSON text made of objects and strings only, the form of a command call and of nearly every
// command's arguments, including an export document handed to an import as one long string.
// It is read by a scanner of its own that copies each run of plain bytes at once, several times
// faster than the JSON library on long strings. Answers nothing for any other text and anything
// the scanner is unsure of, which the JSON library then reads; where the scanner answers, its
// value is the one the library would give.
std::optional<nlohmann::json> scan_objects_of_strings(std::string_view text);

// A command's arguments as JSON text, parsed; a discarded value when the text is not JSON.
nlohmann::json parse_arguments(std::string_view text);

}  // namespace quillnest
