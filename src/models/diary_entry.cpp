#include "models/diary_entry.hpp"

namespace quillnest {

void to_json(nlohmann::ordered_json& json, const DiaryEntry& entry) {
    json = nlohmann::ordered_json{
        {"id", entry.id},     {"title", entry.title},           {"content", entry.content},
        {"mood", entry.mood}, {"weather", entry.weather},       {"tags", entry.tags},
        {"date", entry.date}, {"created_at", entry.created_at}, {"updated_at", entry.updated_at},
    };
}

}  // namespace quillnest
