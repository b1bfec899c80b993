#pragma once

#include "base/decoded.hpp"
#include "import/journal.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <string_view>

namespace quillnest {

// The tag a starred entry of a JSON journal takes here, where entries have no star.
inline constexpr std::string_view starred_tag = "星标";

// Whether a file's name ends ".json", in any case.
bool has_json_extension(std::string_view name);

// Whether a day falls in the years an import takes, so that a reader can name the entry that
// does not; and those years as a reason says them, "1700 至 2200 年".
bool in_imported_years(std::chrono::year_month_day day);
std::string imported_years_text();

// Refused once the journal already holds as many entries as an import takes; the reason names
// the file, since a JSON document has no line an entry starts on once it is read.
Decoded<void> count_json_entry(const Journal& journal, std::string_view file);

// A journal's JSON document, read as untrusted text: it must be UTF-8, and it may nest at most
// `import_max_nesting` arrays and objects, so that no document, however deep, holds the parser
// or the stack. Nothing is thrown; the reason names the file and the line.
Decoded<nlohmann::json> parse_journal_json(std::string_view text, std::string_view file);

// The member `key` of `object` when it is a string; null when it is missing or of another kind,
// or when `object` is not an object at all.
const std::string* json_text(const nlohmann::json& object, std::string_view key);

}  // namespace quillnest
