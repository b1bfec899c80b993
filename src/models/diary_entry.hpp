#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace quillnest {

struct DiaryEntry {
    std::string id;
    std::string title;
    std::string content;
    std::string mood;
    std::string weather;
    std::string tags;
    std::string date;
    std::string created_at;
    std::string updated_at;

    friend bool operator==(const DiaryEntry&, const DiaryEntry&) = default;
};

// An entry's texts as a row holds them, valid only until the next row is read: long lists are
// written out row by row instead of being copied into entries first.
struct DiaryEntryView {
    std::string_view id;
    std::string_view title;
    std::string_view content;
    std::string_view mood;
    std::string_view weather;
    std::string_view tags;
    std::string_view date;
    std::string_view created_at;
    std::string_view updated_at;
};

// A copy of the row's texts that outlives the row.
DiaryEntry owned_entry(const DiaryEntryView& view);

// The entry's texts, valid while the entry is.
DiaryEntryView entry_view(const DiaryEntry& entry);

// Members in the record's own order: id, title, content, mood, weather, tags, date, created_at,
// updated_at.
void to_json(nlohmann::ordered_json& json, const DiaryEntry& entry);

}  // namespace quillnest
