#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "models/import_document.hpp"

#include <string_view>
#include <vector>

namespace quillnest {

// Merges the entries of an export document into the diary by id, in one transaction: a new id
// is stored as it stands; a known one takes the document's fields only when they differ and its
// `updated_at` is later. A document that does not decode changes nothing.
Result<ImportCounts> import_data(AppState& state, std::string_view json);

// The same merge for entries already read from another journal, in one transaction, except that an
// entry differing only in the time of its last change is unchanged: a journal that keeps no such
// time gives its file's, which moves with every export.
Result<ImportCounts> merge_entries(AppState& state, const DataKey& key,
                                   const std::vector<DiaryEntry>& entries);

}  // namespace quillnest
