/*
 * Reads, writes, copies and deletes entry rows in the table of shown entries or the table of
 * deleted ones, building the SQL from the table's name and the expressions `EntryColumns` gives
 * for the diary's stored form. Statements of fixed shape come from the connection's cache and are
 * reset on every way out; scans and deletions by condition build their SQL for one use. Nothing
 * here begins a transaction, so a caller that needs several of these steps to take effect together
 * wraps them in one.
 */
#include "db/entry_rows.hpp"

#include "db/statement.hpp"

namespace quillnest {

std::string_view table_name(EntryTable table) {
    return table == EntryTable::Shown ? "diary_entries" : "sync_tombstones";
}

Result<void> ensure_deleted_entries_table(Database::Locked& connection) {
    // The columns stand in the order of `entry_column_names`, which `keep_row_as_deleted` relies
    // on because its INSERT names no columns.
    Statement& made = *TRY(connection.prepare_cached(
        "CREATE TABLE IF NOT EXISTS sync_tombstones (id TEXT PRIMARY KEY, title TEXT NOT NULL, "
        "content TEXT NOT NULL, mood TEXT NOT NULL, weather TEXT NOT NULL, tags TEXT NOT NULL, "
        "date TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL) WITHOUT ROWID"));
    const ResetOnExit done(made);
    TRY(made.step());
    return {};
}

Result<bool> read_entry_row(Database::Locked& connection, const EntryColumns& columns,
                            EntryTable table, const std::string& id,
                            const std::function<void(const DiaryEntryView&)>& use) {
    // The SQL differs by table and stored form, so each combination gets its own cached statement.
    Statement& row =
        *TRY(connection.prepare_cached("SELECT " + columns.select_list() + " FROM " +
                                       std::string(table_name(table)) + " WHERE id=?1"));
    const ResetOnExit done(row);
    TRY(row.bind_text(1, id));
    if (!TRY(row.step())) {
        return false;
    }
    // `use` must run before `done` resets the statement, since the view is valid only while the
    // row is current.
    use(TRY(entry_from_row(row)));
    return true;
}

Result<void> write_entry_row(Database::Locked& connection, const EntryColumns& columns,
                             EntryTable table, const std::array<std::string_view, 9>& values) {
    // An upsert changes an existing row in place, where INSERT OR REPLACE would delete it and
    // insert another. `excluded` holds the values already in stored form, so the update need not
    // seal them again.
    Statement& upsert = *TRY(connection.prepare_cached(
        "INSERT INTO " + std::string(table_name(table)) + " (" + std::string(entry_column_names) +
        ") VALUES (" + columns.stored_values() +
        ") ON CONFLICT(id) DO UPDATE SET title=excluded.title, content=excluded.content, "
        "mood=excluded.mood, weather=excluded.weather, tags=excluded.tags, date=excluded.date, "
        "created_at=excluded.created_at, updated_at=excluded.updated_at"));
    const ResetOnExit done(upsert);
    int index = 0;
    for (const std::string_view value : values) {
        // The index is raised before use because parameters count from 1: the first value goes to
        // ?1, the ninth to ?9.
        TRY(upsert.bind_text_kept(++index, value));
    }
    TRY(upsert.step());
    return {};
}

Result<void> delete_entry_row(Database::Locked& connection, EntryTable table,
                              const std::string& id) {
    Statement& remove = *TRY(connection.prepare_cached(
        "DELETE FROM " + std::string(table_name(table)) + " WHERE id=?1"));
    const ResetOnExit done(remove);
    TRY(remove.bind_text(1, id));
    TRY(remove.step());
    return {};
}

Result<void> keep_row_as_deleted(Database::Locked& connection, const std::string& id) {
    // Stored values are copied unopened. A sealed value is bound to its column and entry id, and
    // both stay the same here, so no cipher is needed. An earlier kept row of the same id is
    // replaced; an id without a shown row copies nothing and still succeeds.
    Statement& copy = *TRY(connection.prepare_cached(
        "INSERT OR REPLACE INTO sync_tombstones SELECT " + std::string(entry_column_names) +
        " FROM diary_entries WHERE id=?1"));
    const ResetOnExit done(copy);
    TRY(copy.bind_text(1, id));
    TRY(copy.step());
    return {};
}

Result<void> visit_entry_rows(Database::Locked& connection, const EntryColumns& columns,
                              EntryTable table, std::string_view condition,
                              const EntryVisitor& visit) {
    // Prepared for this call alone, as a cached statement would stay for the connection's life for
    // each different condition. Nothing is bound, so `condition` must be complete without
    // parameters.
    Statement rows = TRY(connection.prepare("SELECT " + columns.select_list() + " FROM " +
                                            std::string(table_name(table)) + " WHERE " +
                                            std::string(condition)));
    return visit_entries(rows, visit);
}

Result<void> delete_entry_rows(Database::Locked& connection, EntryTable table,
                               std::string_view condition) {
    const std::string sql =
        "DELETE FROM " + std::string(table_name(table)) + " WHERE " + std::string(condition);
    return connection.execute_batch(sql.c_str());
}

Result<std::vector<DiaryEntry>> entries_with_tags_holding(Database::Locked& connection,
                                                          const EntryColumns& columns,
                                                          const std::string& text) {
    // `instr` answers a position counted from 1, or 0 when absent, so searching for "art" also
    // finds an entry tagged "party".
    Statement rows =
        TRY(connection.prepare("SELECT " + columns.select_list() + " FROM diary_entries WHERE " +
                               "instr(" + columns.text("tags") + ", ?1) > 0"));
    TRY(rows.bind_text(1, text));
    std::vector<DiaryEntry> entries;
    TRY(visit_entries(rows,
                      [&](const DiaryEntryView& entry) { entries.push_back(owned_entry(entry)); }));
    return entries;
}

Result<void> write_entry_tags(Database::Locked& connection, const EntryColumns& columns,
                              const DiaryEntry& entry) {
    // ?3 serves twice: it picks the row and is the id a sealed tags value is bound to. An id with
    // no row changes nothing and is no failure.
    Statement& update = *TRY(connection.prepare_cached(
        "UPDATE diary_entries SET tags=" + columns.stored("tags", "?1", "?3") +
        ",updated_at=?2 WHERE id=?3"));
    const ResetOnExit done(update);
    TRY(update.bind_text(1, entry.tags));
    TRY(update.bind_text(2, entry.updated_at));
    TRY(update.bind_text(3, entry.id));
    TRY(update.step());
    return {};
}

}  // namespace quillnest
