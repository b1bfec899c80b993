/*
 * Reads, writes and searches the entries of an unlocked diary. Each command passes the lock gate
 * first and uses the key it gets there for everything after. The writing commands do their work in
 * one Write pass of with_entries: what the sync needs is recorded before the row changes, and
 * photos are settled only once that pass has succeeded. Searching takes one of two paths that must
 * agree: SQL LIKE over plain entries or, when the columns carry a cipher, a scan that opens each
 * row and matches it here.
 */
#include "commands/entry_commands.hpp"

#include "base/clock.hpp"
#include "base/random_id.hpp"
#include "commands/lock_gate.hpp"
#include "db/entry_rows.hpp"
#include "media/photo_use.hpp"
#include "sync/local_changes.hpp"

#include <algorithm>
#include <array>

namespace quillnest {

namespace {

// Kept apart from insert_entry so that a failed bind or step comes back as a value, which leaves
// the caller the chance to reset the statement.
Result<void> bind_and_step(Statement& statement, const DiaryEntry& entry) {
    TRY(bind_entry(statement, entry));
    TRY(statement.step());
    return {};
}

// Kept prepared: writing one entry is the command a diary runs most.
Result<void> insert_entry(Database::Locked& connection, const EntryColumns& columns,
                          const DiaryEntry& entry) {
    Statement& insert = *TRY(
        connection.prepare_cached("INSERT INTO diary_entries (" + std::string(entry_column_names) +
                                  ") VALUES (" + columns.stored_values() + ")"));
    auto inserted = bind_and_step(insert, entry);
    // The cached statement outlives this call, so it is reset after a failure as well as after a
    // success; SQLite refuses new bindings on a statement that is still mid-run. The reset's own
    // result is dropped because `inserted` already holds the outcome.
    static_cast<void>(insert.reset());
    return inserted;
}

// The entry as an update leaves it; `created_at` is the update's instant only for an entry the
// sync has not recorded, which the update then fails to find.
DiaryEntry updated_entry(const UpdateDiaryRequest& request, const std::string& now) {
    // A field left out of the request is not kept from the stored row: mood and weather fall back
    // to their defaults, tags and date to empty text.
    const DiaryFields& fields = request.fields;
    return DiaryEntry{.id = request.id,
                      .title = fields.title,
                      .content = fields.content,
                      .mood = fields.mood.value_or(default_mood),
                      .weather = fields.weather.value_or(default_weather),
                      .tags = fields.tags.value_or(""),
                      .date = fields.date.value_or(""),
                      .created_at = now,
                      .updated_at = now};
}

Result<void> rewrite_entry(Database::Locked& connection, const EntryColumns& columns,
                           const DiaryEntry& entry) {
    // The id, ?8, goes to stored() with each text column's value and also picks the row, so one
    // bind serves every use. `created_at` is not in the SET list, so the placeholder in `entry`
    // never reaches the table.
    Statement update = TRY(connection.prepare(
        "UPDATE diary_entries SET title=" + columns.stored("title", "?1", "?8") + ",content=" +
        columns.stored("content", "?2", "?8") + ",mood=" + columns.stored("mood", "?3", "?8") +
        ",weather=" + columns.stored("weather", "?4", "?8") +
        ",tags=" + columns.stored("tags", "?5", "?8") + ",date=?6,updated_at=?7 WHERE id=?8"));
    TRY(update.bind_text(1, entry.title));
    TRY(update.bind_text(2, entry.content));
    TRY(update.bind_text(3, entry.mood));
    TRY(update.bind_text(4, entry.weather));
    TRY(update.bind_text(5, entry.tags));
    TRY(update.bind_text(6, entry.date));
    TRY(update.bind_text(7, entry.updated_at));
    TRY(update.bind_text(8, entry.id));
    TRY(update.step());
    // An UPDATE that matches no row is a success to SQLite, so the change count is what reveals a
    // missing id. The error also fails the enclosing write transaction, which takes back the sync
    // record made just before.
    if (connection.changes() == 0) {
        return AppError::not_found(entry.id);
    }
    return {};
}

// The answer SQLite's LIKE gives for a pattern longer than it accepts.
AppError pattern_too_long() {
    return AppError::database(
        {.sqlite_code = SQLITE_ERROR, .message = "LIKE or GLOB pattern too complex"});
}

// Whether `text` matches the pattern as `text LIKE pattern` decides, without an escape.
bool like(const std::string& pattern, const std::string& text) {
    return sqlite3_strlike(pattern.c_str(), text.c_str(), 0) == 0;
}

// The same search over sealed entries. Every row's title, content and tags are opened, on a
// second thread as they are read, and matched with SQLite's own LIKE; the rows come in the order
// the plain statement gives them, whose plan is the same index scan.
Result<void> find_sealed(Database::Locked& connection, EntryCipher& cipher,
                         const std::string& pattern, EntryListWriter& list) {
    // The indexes are positions in the SELECT list below, where the id is 0. Mood and weather, 3
    // and 4, stay sealed until a row has matched, which spares opening them for the rest.
    constexpr std::array<SealedColumn, 3> searched{{
        {.index = 1, .name = "title"},
        {.index = 2, .name = "content"},
        {.index = 5, .name = "tags"},
    }};
    Statement rows = TRY(connection.prepare("SELECT " + std::string(entry_column_names) +
                                            " FROM diary_entries ORDER BY date DESC"));
    // Passing -1 reads the limit without changing it. The pattern's size includes the two added
    // percent signs: under a limit of 50000 bytes, a keyword of 49998 bytes still passes and one
    // of 49999 is refused.
    const auto longest = sqlite3_limit(connection.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    const bool too_long = pattern.size() > static_cast<std::size_t>(longest);
    SealedScan scan(cipher, entry_column_count, searched);
    return scan.run(rows, [&](SealedScan::Row row) -> Result<void> {
        // Like the statement, the pattern is refused at the first row it would be tried on.
        if (too_long) {
            return pattern_too_long();
        }
        if (!like(pattern, row[1]) && !like(pattern, row[2]) && !like(pattern, row[5])) {
            return {};
        }
        std::array<std::string, entry_column_count> texts;
        std::ranges::copy(row, texts.begin());
        for (const SealedColumn& column : {SealedColumn{3, "mood"}, SealedColumn{4, "weather"}}) {
            auto text =
                cipher.open(row[static_cast<std::size_t>(column.index)], row[0], column.name);
            if (!text) {
                return AppError::crypto("解密失败: " + text.error());
            }
            texts.at(static_cast<std::size_t>(column.index)) = *text;
        }
        list.add(entry_from_texts(texts));
        return {};
    });
}

Result<void> find_entries(Database::Locked& connection, const EntryColumns& columns,
                          const std::string& keyword, EntryListWriter& list) {
    // An empty keyword gives "%%", which matches any text.
    const std::string pattern = "%" + keyword + "%";
    if (columns.cipher() != nullptr) {
        return find_sealed(connection, *columns.cipher(), pattern, list);
    }
    Statement rows = TRY(connection.prepare(
        "SELECT " + std::string(entry_column_names) +
        " FROM diary_entries WHERE title LIKE ?1 OR content LIKE ?1 OR tags LIKE ?1 ORDER BY date "
        "DESC"));
    TRY(rows.bind_text(1, pattern));
    return visit_entries(rows, [&](const DiaryEntryView& entry) { list.add(entry); });
}

// The change is committed and answered as done whatever becomes of the photos: one that could
// not be deleted now is deleted at the next unlock.
void settle_after_change(AppState& state, const DataKey& key,
                         const std::vector<std::string>& before, std::string_view content) {
    static_cast<void>(settle_photos(state.db, key, state.photos, before, content));
}

}  // namespace

Result<EntryListJson> get_entries(AppState& state) {
    const HeldKey key = TRY(require_unlocked(state));
    EntryListWriter list;
    TRY(state.db.get_entries(key, [&](const DiaryEntryView& entry) { list.add(entry); }));
    return std::move(list).finish();
}

Result<DiaryEntry> create_entry(AppState& state, const CreateDiaryRequest& request) {
    const HeldKey key = TRY(require_unlocked(state));
    auto connection = state.db.lock();
    // Read once the connection is held, so that time spent waiting for the lock does not make the
    // timestamps older than the write.
    const WallTime instant = state.clock->now();
    const std::string now = rfc3339_utc(instant);
    // The instants are in UTC but the default date is local: at 00:30 on 2 March in UTC+8,
    // `created_at` falls on 1 March while `date` says 2 March. A date given as empty text stays
    // empty.
    DiaryEntry entry{
        .id = random_uuid(),
        .title = request.title,
        .content = request.content,
        .mood = request.mood.value_or(default_mood),
        .weather = request.weather.value_or(default_weather),
        .tags = request.tags.value_or(""),
        .date = request.date ? *request.date : date_text(state.clock->today()),
        .created_at = now,
        .updated_at = now,
    };
    auto stored = connection.with_entries(
        key, Access::Write, [&](const EntryColumns& columns) -> Result<void> {
            TRY(record_entry_written(connection, columns, entry, instant));
            return insert_entry(connection, columns, entry);
        });
    TRY(stored);
    settle_after_change(state, key, {}, entry.content);
    return entry;
}

Result<void> update_entry(AppState& state, const UpdateDiaryRequest& request) {
    const HeldKey key = TRY(require_unlocked(state));
    std::vector<std::string> photos_before;
    DiaryEntry entry;
    // The lambda bounds the connection's scope, so the lock is released before
    // settle_after_change, which works from `state.db`. `entry` and `photos_before` are declared
    // outside because they are needed after that.
    const auto updated = [&]() -> Result<void> {
        auto connection = state.db.lock();
        const WallTime instant = state.clock->now();
        entry = updated_entry(request, rfc3339_utc(instant));
        return connection.with_entries(
            key, Access::Write, [&](const EntryColumns& columns) -> Result<void> {
                // Both this and the sync record need the row as it was, so they come before the
                // rewrite. Afterwards the old content is gone, and with it the photos that only
                // the old text mentioned.
                photos_before = TRY(photos_of_entry(connection, columns, state.photos, entry.id));
                TRY(record_entry_written(connection, columns, entry, instant));
                return rewrite_entry(connection, columns, entry);
            });
    }();
    TRY(updated);
    settle_after_change(state, key, photos_before, entry.content);
    return {};
}

Result<void> delete_entry(AppState& state, const std::string& id) {
    const HeldKey key = TRY(require_unlocked(state));
    std::vector<std::string> photos_before;
    const auto deleted = [&]() -> Result<void> {
        auto connection = state.db.lock();
        const WallTime instant = state.clock->now();
        return connection.with_entries(
            key, Access::Write, [&](const EntryColumns& columns) -> Result<void> {
                photos_before = TRY(photos_of_entry(connection, columns, state.photos, id));
                TRY(record_entry_deleted(connection, columns, id, instant));
                Statement remove =
                    TRY(connection.prepare("DELETE FROM diary_entries WHERE id = ?1"));
                TRY(remove.bind_text(1, id));
                // The change count is not checked here, unlike in rewrite_entry: a DELETE that
                // matches no row counts as done.
                TRY(remove.step());
                return {};
            });
    }();
    TRY(deleted);
    // Empty content stands for the entry that is gone: it no longer refers to any of the photos
    // listed before.
    settle_after_change(state, key, photos_before, "");
    return {};
}

Result<EntryListJson> search_entries(AppState& state, const std::string& keyword) {
    const HeldKey key = TRY(require_unlocked(state));
    auto connection = state.db.lock();
    EntryListWriter list;
    TRY(connection.with_entries(key, Access::Read, [&](const EntryColumns& columns) {
        return find_entries(connection, columns, keyword, list);
    }));
    return std::move(list).finish();
}

}  // namespace quillnest
