#pragma once

#include "base/decoded.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace quillnest {

// The tag a starred entry of a JSON journal takes here, where entries have no star.
inline constexpr std::string_view starred_tag = "星标";

// Whether a file's name ends ".json", in any case.
bool has_json_extension(std::string_view name);

// A journal's JSON document, read as untrusted text: it must be UTF-8, and it may nest at most
// `import_max_nesting` arrays and objects, so that no document, however deep, holds the parser
// or the stack. Nothing is thrown; the reason names the file and the line.
Decoded<nlohmann::json> parse_journal_json(std::string_view text, std::string_view file);

// The member `key` of `object` when it is a string; null when it is missing or of another kind,
// or when `object` is not an object at all.
const std::string* json_text(const nlohmann::json& object, std::string_view key);

}  // namespace quillnest
