#include "db/template_rows.hpp"

namespace quillnest {

namespace {

constexpr const char* create_sql =
    "CREATE TABLE IF NOT EXISTS entry_templates (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
    "title TEXT NOT NULL, content TEXT NOT NULL, is_default INTEGER NOT NULL, made INTEGER NOT "
    "NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);";

}  // namespace

Result<std::vector<EntryTemplate>> read_templates(Database::Locked& connection,
                                                  const EntryColumns& columns) {
    std::vector<EntryTemplate> templates;
    if (!TRY(connection.has_table("entry_templates"))) {
        return templates;
    }
    Statement rows = TRY(connection.prepare("SELECT id," + columns.text("name") + ',' +
                                            columns.text("title") + ',' + columns.text("content") +
                                            ",is_default FROM entry_templates ORDER BY made"));
    while (TRY(rows.step())) {
        templates.push_back({.id = TRY(rows.column_text(0)),
                             .name = TRY(rows.column_text(1)),
                             .title = TRY(rows.column_text(2)),
                             .content = TRY(rows.column_text(3)),
                             .is_default = TRY(rows.column_int64(4)) != 0});
    }
    return templates;
}

Result<void> write_template(Database::Locked& connection, const EntryColumns& columns,
                            const EntryTemplate& entry_template, TemplateWrite write,
                            const std::string& now) {
    TRY(connection.execute_batch(create_sql));
    if (entry_template.is_default) {
        TRY(connection.execute_batch("UPDATE entry_templates SET is_default = 0;"));
    }
    const std::string texts = columns.stored("name", "?2", "?1") + ',' +
                              columns.stored("title", "?3", "?1") + ',' +
                              columns.stored("content", "?4", "?1");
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
    if (connection.changes() == 0) {
        return AppError::not_found(entry_template.id);
    }
    return {};
}

Result<void> delete_template_row(Database::Locked& connection, const std::string& id) {
    if (!TRY(connection.has_table("entry_templates"))) {
        return {};
    }
    Statement remove = TRY(connection.prepare("DELETE FROM entry_templates WHERE id = ?1"));
    TRY(remove.bind_text(1, id));
    TRY(remove.step());
    return {};
}

}  // namespace quillnest
