#include "commands/entry_commands.hpp"

#include "commands/clock.hpp"
#include "commands/entry_id.hpp"
#include "commands/lock_gate.hpp"

namespace quillnest {

namespace {

Result<void> insert_entry(Database::Locked& connection, const EntryColumns& columns,
                          const DiaryEntry& entry) {
    Statement insert = TRY(connection.prepare(
        "INSERT INTO diary_entries (id,title,content,mood,weather,tags,date,created_at,updated_at) "
        "VALUES (" +
        columns.stored_values() + ")"));
    TRY(bind_entry(insert, entry));
    TRY(insert.step());
    return {};
}

Result<void> rewrite_entry(Database::Locked& connection, const EntryColumns& columns,
                           const UpdateDiaryRequest& request, const std::string& now) {
    Statement update = TRY(connection.prepare(
        "UPDATE diary_entries SET title=" + columns.stored("title", "?1", "?8") + ",content=" +
        columns.stored("content", "?2", "?8") + ",mood=" + columns.stored("mood", "?3", "?8") +
        ",weather=" + columns.stored("weather", "?4", "?8") +
        ",tags=" + columns.stored("tags", "?5", "?8") + ",date=?6,updated_at=?7 WHERE id=?8"));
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

Result<void> find_entries(Database::Locked& connection, const EntryColumns& columns,
                          const std::string& keyword, EntryListWriter& list) {
    Statement rows = TRY(
        connection.prepare("SELECT " + columns.select_list() + " FROM diary_entries WHERE " +
                           columns.text("title") + " LIKE ?1 OR " + columns.text("content") +
                           " LIKE ?1 OR " + columns.text("tags") + " LIKE ?1 ORDER BY date DESC"));
    const std::string pattern = "%" + keyword + "%";
    TRY(rows.bind_text(1, pattern));
    return visit_entries(rows, [&](const DiaryEntryView& entry) { list.add(entry); });
}

}  // namespace

Result<EntryListJson> get_entries(AppState& state) {
    const DataKey key = TRY(require_unlocked(state));
    EntryListWriter list;
    TRY(state.db.get_entries(key, [&](const DiaryEntryView& entry) { list.add(entry); }));
    return std::move(list).finish();
}

Result<DiaryEntry> create_entry(AppState& state, const CreateDiaryRequest& request) {
    const DataKey key = TRY(require_unlocked(state));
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
    TRY(connection.with_entries(key, Access::Write, [&](const EntryColumns& columns) {
        return insert_entry(connection, columns, entry);
    }));
    return entry;
}

Result<void> update_entry(AppState& state, const UpdateDiaryRequest& request) {
    const DataKey key = TRY(require_unlocked(state));
    auto connection = state.db.lock();
    const std::string now = rfc3339_utc(state.clock->now());
    return connection.with_entries(key, Access::Write, [&](const EntryColumns& columns) {
        return rewrite_entry(connection, columns, request, now);
    });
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
    const DataKey key = TRY(require_unlocked(state));
    auto connection = state.db.lock();
    EntryListWriter list;
    TRY(connection.with_entries(key, Access::Read, [&](const EntryColumns& columns) {
        return find_entries(connection, columns, keyword, list);
    }));
    return std::move(list).finish();
}

}  // namespace quillnest
