#pragma once

#include "models/import_document.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// Something of another journal that an import leaves out or changes, and why, in the person's
// words: `{"what", "why"}`.
struct Skipped {
    std::string what;
    std::string why;

    friend bool operator==(const Skipped&, const Skipped&) = default;
};

// What `preview_import` found, before anything changes.
struct JournalPreview {
    std::string format;
    std::int64_t entries = 0;
    std::int64_t photos = 0;
    // Null when there are no entries.
    std::optional<std::string> first_date;
    std::optional<std::string> last_date;
    std::vector<Skipped> skipped;
};

// What `import_from` did: the entries as `import_data` counts them, the photos it stored, and
// what it left out.
struct JournalImported {
    ImportCounts counts;
    std::int64_t photos = 0;
    std::vector<Skipped> skipped;
};

void to_json(nlohmann::ordered_json& json, const Skipped& skipped);
void to_json(nlohmann::ordered_json& json, const JournalPreview& preview);
void to_json(nlohmann::ordered_json& json, const JournalImported& imported);

}  // namespace quillnest
