#include "commands/entry_commands.hpp"

#include "commands/clock.hpp"
#include "commands/entry_id.hpp"
#include "commands/lock_gate.hpp"

namespace quillnest {

Result<EntryListJson> get_entries(AppState& state) {
    TRY(require_unlocked(state));
    EntryListWriter list;
    TRY(state.db.get_entries([&](const DiaryEntryView& entry) { list.add(entry); }));
    return std::move(list).finish();
}

Result<DiaryEntry> create_entry(AppState& state, const CreateDiaryRequest& request) {
    TRY(require_unlocked(state));
    auto connection = state.db.lock();
    const std::string now = rfc3339_utc(state.clock->now());
    DiaryEntry entry{
        .id = new_entry_id(),
        .title = request.title,
        .content = request.content,
        .mood = request.mood.value_or(default_mood),
        .weather = request.weather.value_or(default_weather),
        .tags = request.tags.value_or(""),
        .date = request.date ? *request.date : date_text(state.clock->today()),
        .created_at = now,
        .updated_at = now,
    };
    Statement insert = TRY(connection.prepare(
        "INSERT INTO diary_entries (id,title,content,mood,weather,tags,date,created_at,updated_at) "
        "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)"));
    TRY(bind_entry(insert, entry));
    TRY(insert.step());
    return entry;
}

Result<void> update_entry(AppState& state, const UpdateDiaryRequest& request) {
    TRY(require_unlocked(state));
    auto connection = state.db.lock();
    const std::string now = rfc3339_utc(state.clock->now());
    Statement update = TRY(connection.prepare(
        "UPDATE diary_entries SET title=?1,content=?2,mood=?3,weather=?4,tags=?5,date=?6,"
        "updated_at=?7 WHERE id=?8"));
    const DiaryFields& fields = request.fields;
    TRY(update.bind_text(1, fields.title));
    TRY(update.bind_text(2, fields.content));
    TRY(update.bind_text(3, fields.mood.value_or(default_mood)));
    TRY(update.bind_text(4, fields.weather.value_or(default_weather)));
    TRY(update.bind_text(5, fields.tags.value_or("")));
    TRY(update.bind_text(6, fields.date.value_or("")));
    TRY(update.bind_text(7, now));
    TRY(update.bind_text(8, request.id));
    TRY(update.step());
    if (connection.changes() == 0) {
        return AppError::not_found(request.id);
    }
    return {};
}

Result<void> delete_entry(AppState& state, const std::string& id) {
    TRY(require_unlocked(state));
    auto connection = state.db.lock();
    Statement remove = TRY(connection.prepare("DELETE FROM diary_entries WHERE id = ?1"));
    TRY(remove.bind_text(1, id));
    TRY(remove.step());
    return {};
}

Result<EntryListJson> search_entries(AppState& state, const std::string& keyword) {
    TRY(require_unlocked(state));
    auto connection = state.db.lock();
    Statement rows = TRY(connection.prepare(
        "SELECT id,title,content,mood,weather,tags,date,created_at,updated_at FROM diary_entries "
        "WHERE title LIKE ?1 OR content LIKE ?1 OR tags LIKE ?1 ORDER BY date DESC"));
    const std::string pattern = "%" + keyword + "%";
    TRY(rows.bind_text(1, pattern));
    EntryListWriter list;
    TRY(visit_entries(rows, [&](const DiaryEntryView& entry) { list.add(entry); }));
    return std::move(list).finish();
}

}  // namespace quillnest
