#pragma once

#include "base/decoded.hpp"
#include "import/journal.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quillnest {

// The tag a starred entry of a JSON journal takes here, where entries have no star.
inline constexpr std::string_view starred_tag = "星标";

// Whether a file's name ends ".json", in any case.
bool has_json_extension(std::string_view name);

// Takes one element of a journal's `entries` list, with its place in the list from 0; a reason
// ends the reading.
using JsonEntryTaker = std::function<Decoded<void>(const nlohmann::json& entry, std::size_t index)>;

// A journal's JSON document, read as untrusted text and handed over one element of its top-level
// `entries` list at a time, each dropped once taken, so that no tree of the whole document is ever
// built. `take` runs on the calling thread, in the list's order, while the parser reads on beside
// it on a thread of its own. The text must be UTF-8, and it may nest at most `import_max_nesting`
// arrays and objects, so that no document, however deep, holds the parser or the stack. A fault of
// the text comes before any reason `take` gives, wherever in the text it stands, as if the document
// were read whole first; after a reason, the rest is only checked. True when the document is an
// object with an `entries` list, false when it holds none. Nothing is thrown but what `take`
// throws; the reason names the file and, where there is one, the line.
Decoded<bool> read_json_entries(std::string_view text, std::string_view file,
                                const JsonEntryTaker& take);

// The member `key` of `object` when it is a string; null when it is missing or of another kind,
// or when `object` is not an object at all.
const std::string* json_text(const nlohmann::json& object, std::string_view key);

}  // namespace quillnest
