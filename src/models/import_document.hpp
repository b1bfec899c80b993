#pragma once

#include "models/diary_entry.hpp"
#include "models/json_decode.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The entries of a document as export_data writes it, in any indentation and member order.
// The reason for a document that is not one names the entry (counted from 1) and its field.
Decoded<std::vector<DiaryEntry>> decode_import_document(std::string_view text,
                                                        const EntryDefaults& defaults);

}  // namespace quillnest
