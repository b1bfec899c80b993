#pragma once

#include <nlohmann/json.hpp>

#include <string>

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

// Members in the record's own order: id, title, content, mood, weather, tags, date, created_at,
// updated_at.
void to_json(nlohmann::ordered_json& json, const DiaryEntry& entry);

}  // namespace quillnest
