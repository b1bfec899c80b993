/*
 * Keeps entry templates in two tables of one layout, one for those shown and one for those
 * deleted. Writing creates the table it needs, while reading and deleting take a missing table for
 * an empty one. Text fields go through SQL expressions from EntryColumns, `text` on the way out
 * and `stored` on the way in, so the stored form is settled inside the query. One pair of
 * functions serves the list and lets a single default stand; the row functions carry a row with
 * its flag and times as given. Nothing here begins a transaction, so a caller that needs several
 * steps to hold together provides it.
 */
#include "db/template_rows.hpp"

namespace quillnest {

namespace {

// Both tables must keep the same columns in the same order, because keep_template_as_deleted
// copies rows with SELECT *. `made` is a running number that gives the list its order.
constexpr const char* columns_sql =
    " (id TEXT PRIMARY KEY, name TEXT NOT NULL, title TEXT NOT NULL, content TEXT NOT NULL, "
    "is_default INTEGER NOT NULL, made INTEGER NOT NULL, created_at TEXT NOT NULL, updated_at "
    "TEXT NOT NULL);";

// A table name cannot be a bound parameter, so it is joined into the SQL; it is one of these two
// fixed names, not text from a caller.
std::string table_name(TemplateTable table) {
    return table == TemplateTable::Shown ? "entry_templates" : "sync_template_tombstones";
}

Result<void> ensure_table(Database::Locked& connection, TemplateTable table) {
    const std::string sql = "CREATE TABLE IF NOT EXISTS " + table_name(table) + columns_sql;
    return connection.execute_batch(sql.c_str());
}

}  // namespace

Result<std::vector<EntryTemplate>> read_templates(Database::Locked& connection,
                                                  const EntryColumns& columns) {
    std::vector<EntryTemplate> templates;
    if (!TRY(connection.has_table("entry_templates"))) {
        return templates;
    }
    // The readers below go by position, 0 for `id` up to 5 for `updated_at`, so a change to this
    // list must be made there too.
    Statement rows = TRY(connection.prepare(
        "SELECT id," + columns.text("name") + ',' + columns.text("title") + ',' +
        columns.text("content") + ",is_default,updated_at FROM entry_templates ORDER BY made"));
    // Two computers that each made a template the default leave two; the one made the default
    // last is it.
    std::optional<std::size_t> chosen;
    std::string chosen_at;
    while (TRY(rows.step())) {
        templates.push_back({.id = TRY(rows.column_text(0)),
                             .name = TRY(rows.column_text(1)),
                             .title = TRY(rows.column_text(2)),
                             .content = TRY(rows.column_text(3)),
                             .is_default = TRY(rows.column_int64(4)) != 0});
        std::string updated_at = TRY(rows.column_text(5));
        // Times are compared as text, which follows time only when they share a format that sorts
        // that way. With defaults at index 0 and 3, equal times choose 3, as `>=` lets the later
        // row win; a later time on 0 keeps 0.
        if (templates.back().is_default && (!chosen || updated_at >= chosen_at)) {
            chosen = templates.size() - 1;
            chosen_at = std::move(updated_at);
        }
    }
    // Corrects the returned list and leaves the rows alone. With no default, `chosen` is empty and
    // equals no index, so every flag is false.
    for (std::size_t index = 0; index < templates.size(); ++index) {
        templates[index].is_default = chosen == index;
    }
    return templates;
}

Result<void> write_template(Database::Locked& connection, const EntryColumns& columns,
                            const EntryTemplate& entry_template, TemplateWrite write,
                            const std::string& now) {
    TRY(ensure_table(connection, TemplateTable::Shown));
    if (entry_template.is_default) {
        // Only rows that lose the flag get the new time; the rest keep theirs. This runs before
        // the template itself is written, so if that write then fails, only the caller's
        // transaction can bring the old default back.
        Statement others = TRY(connection.prepare(
            "UPDATE entry_templates SET is_default = 0, updated_at = ?2 WHERE is_default = 1 AND "
            "id <> ?1"));
        TRY(others.bind_text(1, entry_template.id));
        TRY(others.bind_text(2, now));
        TRY(others.step());
    }
    const std::string texts = columns.stored("name", "?2", "?1") + ',' +
                              columns.stored("title", "?3", "?1") + ',' +
                              columns.stored("content", "?4", "?1");
    // Both forms use the same six parameters, so one set of binds serves them. A new template gets
    // the highest `made` plus one: 1 in an empty table, 8 after a highest of 7. An update leaves
    // `made` and `created_at` as they were, so the template keeps its place.
    Statement statement = TRY(connection.prepare(
        write == TemplateWrite::Add
            ? "INSERT INTO entry_templates (id, name, title, content, is_default, made, "
              "created_at, updated_at) VALUES (?1," +
                  texts + ",?5,(SELECT COALESCE(MAX(made), 0) + 1 FROM entry_templates),?6,?6)"
            : "UPDATE entry_templates SET (name, title, content, is_default, updated_at) = (" +
                  texts + ",?5,?6) WHERE id = ?1"));
    TRY(statement.bind_text(1, entry_template.id));
    TRY(statement.bind_text(2, entry_template.name));
    TRY(statement.bind_text(3, entry_template.title));
    TRY(statement.bind_text(4, entry_template.content));
    TRY(statement.bind_int64(5, entry_template.is_default ? 1 : 0));
    TRY(statement.bind_text(6, now));
    TRY(statement.step());
    // An update of an unknown id succeeds in SQLite but changes no row, so the count is what
    // reveals it. Adding an id that exists already fails in the step above, on the primary key.
    if (connection.changes() == 0) {
        return AppError::not_found(entry_template.id);
    }
    return {};
}

// A missing table and a missing row both give an empty optional, not an error. The default flag is
// the row's own, without the choice read_templates makes between several.
Result<std::optional<TemplateRow>> read_template_row(Database::Locked& connection,
                                                     const EntryColumns& columns,
                                                     TemplateTable table, const std::string& id) {
    if (!TRY(connection.has_table(table_name(table)))) {
        return std::optional<TemplateRow>();
    }
    Statement& row = *TRY(connection.prepare_cached(
        "SELECT " + columns.text("name") + ',' + columns.text("title") + ',' +
        columns.text("content") + ",is_default,created_at,updated_at FROM " + table_name(table) +
        " WHERE id = ?1"));
    // Stands before the first bind, so that each way out, a failed TRY included, resets the cached
    // statement. The texts are copied out before the reset happens.
    const ResetOnExit done(row);
    TRY(row.bind_text(1, id));
    if (!TRY(row.step())) {
        return std::optional<TemplateRow>();
    }
    return std::optional<TemplateRow>(
        TemplateRow{.fields = {.id = id,
                               .name = TRY(row.column_text(0)),
                               .title = TRY(row.column_text(1)),
                               .content = TRY(row.column_text(2)),
                               .is_default = TRY(row.column_int64(3)) != 0},
                    .created_at = TRY(row.column_text(4)),
                    .updated_at = TRY(row.column_text(5))});
}

// Inserts the row or overwrites the one with its id, taking both times from `row`. Other rows'
// default flags are not touched, so several defaults can stand side by side until read_templates
// picks one.
Result<void> write_template_row(Database::Locked& connection, const EntryColumns& columns,
                                TemplateTable table, const TemplateRow& row) {
    TRY(ensure_table(connection, table));
    const std::string name = table_name(table);
    // The conflict branch does not set `made`, so an overwritten row keeps its place in the order.
    // Replacing the whole row would number it anew and move it to the end.
    Statement& write = *TRY(connection.prepare_cached(
        "INSERT INTO " + name +
        " (id, name, title, content, is_default, made, created_at, updated_at) VALUES (?1," +
        columns.stored("name", "?2", "?1") + ',' + columns.stored("title", "?3", "?1") + ',' +
        columns.stored("content", "?4", "?1") + ",?5,(SELECT COALESCE(MAX(made), 0) + 1 FROM " +
        name +
        "),?6,?7) ON CONFLICT (id) DO UPDATE SET name = excluded.name, title = excluded.title, "
        "content = excluded.content, is_default = excluded.is_default, created_at = "
        "excluded.created_at, updated_at = excluded.updated_at"));
    const ResetOnExit done(write);
    TRY(write.bind_text(1, row.fields.id));
    TRY(write.bind_text(2, row.fields.name));
    TRY(write.bind_text(3, row.fields.title));
    TRY(write.bind_text(4, row.fields.content));
    TRY(write.bind_int64(5, row.fields.is_default ? 1 : 0));
    TRY(write.bind_text(6, row.created_at));
    TRY(write.bind_text(7, row.updated_at));
    TRY(write.step());
    return {};
}

// Deleting an id that is not there succeeds, so a repeated call does no harm.
Result<void> delete_template_row(Database::Locked& connection, TemplateTable table,
                                 const std::string& id) {
    if (!TRY(connection.has_table(table_name(table)))) {
        return {};
    }
    Statement& remove =
        *TRY(connection.prepare_cached("DELETE FROM " + table_name(table) + " WHERE id = ?1"));
    const ResetOnExit done(remove);
    TRY(remove.bind_text(1, id));
    TRY(remove.step());
    return {};
}

// Copies only; the shown row stays until delete_template_row removes it, so this has to come
// first. An unknown id copies nothing and still succeeds.
Result<void> keep_template_as_deleted(Database::Locked& connection, const std::string& id) {
    if (!TRY(connection.has_table("entry_templates"))) {
        return {};
    }
    TRY(ensure_table(connection, TemplateTable::Deleted));
    // The texts are copied as stored, neither read nor rewritten, together with the id they were
    // stored under. A copy kept earlier under the same id is replaced.
    Statement copy = TRY(connection.prepare(
        "INSERT OR REPLACE INTO sync_template_tombstones SELECT * FROM entry_templates WHERE id = "
        "?1"));
    TRY(copy.bind_text(1, id));
    TRY(copy.step());
    return {};
}

// Gives the ids in the order of read_templates. No text field is read, so no EntryColumns is
// needed.
Result<std::vector<std::string>> template_ids(Database::Locked& connection) {
    std::vector<std::string> ids;
    if (!TRY(connection.has_table("entry_templates"))) {
        return ids;
    }
    Statement rows = TRY(connection.prepare("SELECT id FROM entry_templates ORDER BY made"));
    while (TRY(rows.step())) {
        ids.push_back(TRY(rows.column_text(0)));
    }
    return ids;
}

}  // namespace quillnest
