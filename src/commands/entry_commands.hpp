#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "models/diary_entry.hpp"
#include "models/diary_requests.hpp"
#include "models/json_text.hpp"

#include <string>

namespace quillnest {

inline constexpr const char* default_mood = "😊";
inline constexpr const char* default_weather = "☀️";

// Every entry, newest date first, then newest creation first.
Result<EntryListJson> get_entries(AppState& state);

// Stores a new entry with a fresh identifier; a value that is not given gets its default (the
// date: today, locally). Returns the entry exactly as stored.
Result<DiaryEntry> create_entry(AppState& state, const CreateDiaryRequest& request);

// Rewrites every field but the identifier and the creation time. Unlike creation, a date that
// is not given becomes the empty text.
Result<void> update_entry(AppState& state, const UpdateDiaryRequest& request);

// Succeeds whether or not the entry existed.
Result<void> delete_entry(AppState& state, const std::string& id);

// Entries whose title, content or tags contain the keyword, newest date first. The keyword goes
// into a LIKE pattern as it is, so "%" and "_" in it are wildcards.
Result<EntryListJson> search_entries(AppState& state, const std::string& keyword);

}  // namespace quillnest
