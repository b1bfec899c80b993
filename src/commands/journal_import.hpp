#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "import/journal.hpp"
#include "models/journal_import.hpp"

#include <optional>
#include <string>

namespace quillnest {

// What importing the journal at `path` (a file or folder of another journal) would bring, read as
// `format` or as the format it shows; nothing changes.
Result<JournalPreview> preview_import(AppState& state, const std::string& path,
                                      std::optional<JournalFormat> format);

// Imports the journal: every photo an entry refers to first, each decoded by the decoder child as
// any added photo is (one that is missing or does not decode is left out and reported), then the
// entries in one transaction, merged by id as `import_data` merges them. A journal that cannot be
// read changes nothing.
Result<JournalImported> import_from(AppState& state, const std::string& path,
                                    std::optional<JournalFormat> format);

}  // namespace quillnest
