/*
 * Writes the import preview, the import result and their skipped items as JSON objects, with
 * members in the order listed here.
 */
#include "models/journal_import.hpp"

namespace quillnest {

void to_json(nlohmann::ordered_json& json, const Skipped& skipped) {
    // A braced list becomes an object because each element is a pair that starts with a string.
    json = {{"what", skipped.what}, {"why", skipped.why}};
}

void to_json(nlohmann::ordered_json& json, const JournalPreview& preview) {
    // A missing date is written as null, so the member is present either way.
    auto date = [](const std::optional<std::string>& text) {
        return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
    };
    json = {{"format", preview.format},
            {"entries", preview.entries},
            {"photos", preview.photos},
            {"first_date", date(preview.first_date)},
            {"last_date", date(preview.last_date)},
            {"skipped", preview.skipped}};
}

void to_json(nlohmann::ordered_json& json, const JournalImported& imported) {
    // The counts are written beside photos, not nested.
    json = {{"added", imported.counts.added},
            {"updated", imported.counts.updated},
            {"unchanged", imported.counts.unchanged},
            {"photos", imported.photos},
            {"skipped", imported.skipped}};
}

}  // namespace quillnest
