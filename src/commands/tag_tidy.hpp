#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace quillnest {

// How many entries a change of a tag rewrote.
struct TagsRewritten {
    std::int64_t entries = 0;
};

// Renames the tag `from` to `to` in every entry that carries it, in one transaction; onto a tag
// an entry carries already, the two become one. Each rewritten entry is an edit of its tags:
// its update time is now, and the next sync carries it. Both tags are trimmed and comma-free.
Result<TagsRewritten> rename_tag(AppState& state, const std::string& from, const std::string& to);

// Takes the tag out of every entry that carries it, in one transaction, as edits of their tags.
Result<TagsRewritten> delete_tag(AppState& state, const std::string& tag);

void to_json(nlohmann::ordered_json& json, const TagsRewritten& rewritten);

}  // namespace quillnest
