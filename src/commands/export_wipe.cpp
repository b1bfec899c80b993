#include "commands/export_wipe.hpp"

#include "commands/lock_gate.hpp"

#include <nlohmann/json.hpp>

namespace quillnest {

Result<std::string> export_data(AppState& state) {
    TRY(require_unlocked(state));
    std::vector<DiaryEntry> entries = TRY(state.db.get_entries());

    // nlohmann::json keeps object members sorted by name, which is the order the document wants.
    nlohmann::json list = nlohmann::json::array();
    for (DiaryEntry& entry : entries) {
        nlohmann::json& object = list.emplace_back(nlohmann::json::object());
        object["id"] = std::move(entry.id);
        object["title"] = std::move(entry.title);
        object["content"] = std::move(entry.content);
        object["mood"] = std::move(entry.mood);
        object["weather"] = std::move(entry.weather);
        object["tags"] = std::move(entry.tags);
        object["date"] = std::move(entry.date);
        object["created_at"] = std::move(entry.created_at);
        object["updated_at"] = std::move(entry.updated_at);
    }
    nlohmann::json document = nlohmann::json::object();
    document["diary_entries"] = std::move(list);
    try {
        return document.dump(2);
    } catch (const nlohmann::json::type_error& error) {
        return AppError::serialize(error.what());
    }
}

Result<void> wipe_all_data(AppState& state) {
    TRY(require_unlocked(state));
    TRY(state.db.lock().execute_batch(
        "DELETE FROM diary_entries; DELETE FROM master_key; DELETE FROM settings;"));
    state.data_key.empty();
    return {};
}

}  // namespace quillnest
