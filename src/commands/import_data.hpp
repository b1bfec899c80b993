#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "models/import_document.hpp"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace quillnest {

// Merges the entries of an export document into the diary by id, in one transaction: a new id
// is stored as it stands; a known one takes the document's fields only when they differ and its
// `updated_at` is later. A document that does not decode changes nothing.
Result<ImportCounts> import_data(AppState& state, std::string_view json);

// What a stored entry must differ in to be updated: every field, as the export document carries
// them; or every field but the time of its last change, for journals that keep none of their own
// and are given their file's, which moves with every export.
enum class MergeRule { AllFields, AllButLastChange };

// Reads an import, handing each entry to the sink as it is read; a reason refuses the import.
using EntryReader = std::function<Decoded<void>(EntrySink& sink)>;
// Asked once an import is read whole and merged: whether what was merged is to be kept.
using MergeKept = std::function<bool()>;

// The merge of import_data for entries read on a thread of their own while they are stored, in
// one transaction: the reader's reason comes first and changes nothing, whatever the writing met.
// When `kept` says no, the merge is taken back and the answer is nothing.
Result<std::optional<ImportCounts>> merge_while_reading(AppState& state, const DataKey& key,
                                                        MergeRule rule, const EntryReader& read,
                                                        const MergeKept& kept);

// The same merge for entries already read, in one transaction, with the journals' comparison.
Result<ImportCounts> merge_entries(AppState& state, const DataKey& key,
                                   const std::vector<DiaryEntry>& entries);

}  // namespace quillnest
