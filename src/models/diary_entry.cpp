/*
 * Converts a diary entry between owned strings, views and JSON. owned_entry copies every text and
 * entry_view copies none, so a row that must outlast the reading of the next one has to go through
 * owned_entry.
 */
#include "models/diary_entry.hpp"

namespace quillnest {

DiaryEntry owned_entry(const DiaryEntryView& view) {
    return DiaryEntry{.id = std::string(view.id),
                      .title = std::string(view.title),
                      .content = std::string(view.content),
                      .mood = std::string(view.mood),
                      .weather = std::string(view.weather),
                      .tags = std::string(view.tags),
                      .date = std::string(view.date),
                      .created_at = std::string(view.created_at),
                      .updated_at = std::string(view.updated_at)};
}

// The views point into the entry's own strings: changing or destroying the entry invalidates them,
// so do not pass a temporary whose result is kept.
DiaryEntryView entry_view(const DiaryEntry& entry) {
    return {.id = entry.id,
            .title = entry.title,
            .content = entry.content,
            .mood = entry.mood,
            .weather = entry.weather,
            .tags = entry.tags,
            .date = entry.date,
            .created_at = entry.created_at,
            .updated_at = entry.updated_at};
}

// ordered_json keeps insertion order, so the list, read across each line, sets the order of the
// output.
void to_json(nlohmann::ordered_json& json, const DiaryEntry& entry) {
    json = nlohmann::ordered_json{
        {"id", entry.id},     {"title", entry.title},           {"content", entry.content},
        {"mood", entry.mood}, {"weather", entry.weather},       {"tags", entry.tags},
        {"date", entry.date}, {"created_at", entry.created_at}, {"updated_at", entry.updated_at},
    };
}

}  // namespace quillnest
