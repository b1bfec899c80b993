#pragma once

#include "models/diary_entry.hpp"
#include "models/json_decode.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace quillnest {

// What import_data did with the document's entries.
struct ImportCounts {
    std::int64_t added = 0;
    std::int64_t updated = 0;
    std::int64_t unchanged = 0;

    friend bool operator==(const ImportCounts&, const ImportCounts&) = default;
};

void to_json(nlohmann::ordered_json& json, const ImportCounts& counts);

// Defaults for the fields an entry of the document may leave out or set to null, as
// create_entry has them.
struct EntryDefaults {
    std::string mood;
    std::string weather;
    std::string date;
};

// Where the entries of a document go as they are read.
class EntrySink {
  public:
    EntrySink() = default;
    EntrySink(const EntrySink&) = delete;
    EntrySink& operator=(const EntrySink&) = delete;
    EntrySink(EntrySink&&) = delete;
    EntrySink& operator=(EntrySink&&) = delete;
    virtual ~EntrySink() = default;

    // The next entry of the list, in the document's order.
    virtual void entry(DiaryEntry entry) = 0;
    // A later "diary_entries" member replaces the list, as it would in a parsed object: every
    // entry given before is void.
    virtual void restart() = 0;
};

// Reads a document as export_data writes it, in any indentation and member order, and hands
// `sink` each of its entries as soon as it is read, so that they can be stored while the rest is
// still being read. They count only when the whole document is then accepted. The reason for a
// document that is not one names the entry (counted from 1) and its field.
Decoded<void> read_import_document(std::string_view text, const EntryDefaults& defaults,
                                   EntrySink& sink);

}  // namespace quillnest
