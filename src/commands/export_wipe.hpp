#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "models/json_text.hpp"

#include <string>

namespace quillnest {

// Every entry as one JSON document: {"diary_entries": [...]}, each entry's members in byte
// order of their names, indented by two spaces, no newline at the end; in the pieces it was
// written in.
Result<PieceText> export_data(AppState& state);

// Deletes every backup, then every entry, the master key record and the settings, then locks. A
// failure stops the deletions where it happened and leaves the lock state alone.
Result<void> wipe_all_data(AppState& state);

}  // namespace quillnest
