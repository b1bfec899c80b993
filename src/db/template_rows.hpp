#pragma once

#include "db/database.hpp"
#include "db/entry_columns.hpp"
#include "models/entry_template.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// The diary's templates, kept in the table the first saved one makes, their text fields in the
// diary's stored form as an entry's are. Each runs inside the caller's transaction.

// Every template, in the order they were made.
Result<std::vector<EntryTemplate>> read_templates(Database::Locked& connection,
                                                  const EntryColumns& columns);

// Adds the template, or rewrites the one of its id (AppError::not_found when there is none). A
// default template takes the place of the one before.
enum class TemplateWrite { Add, Rewrite };
Result<void> write_template(Database::Locked& connection, const EntryColumns& columns,
                            const EntryTemplate& entry_template, TemplateWrite write,
                            const std::string& now);

// Forgets them, as a wipe does.
inline constexpr const char* drop_templates_sql = "DROP TABLE IF EXISTS entry_templates;";

// What the sync reads and writes of a template: the row with its two instants, among the
// templates or, for one a syncing diary deleted, kept aside in the same stored form, since a
// write the deletion had not seen may still bring it back.
struct TemplateRow {
    EntryTemplate fields;
    std::string created_at;
    std::string updated_at;
};
enum class TemplateTable { Shown, Deleted };

// The row of the template with this id, when the table holds one.
Result<std::optional<TemplateRow>> read_template_row(Database::Locked& connection,
                                                     const EntryColumns& columns,
                                                     TemplateTable table, const std::string& id);
// Writes the row over the one of its id, or as a new one (a new template goes last).
Result<void> write_template_row(Database::Locked& connection, const EntryColumns& columns,
                                TemplateTable table, const TemplateRow& row);
Result<void> delete_template_row(Database::Locked& connection, TemplateTable table,
                                 const std::string& id);
// Keeps the template's row aside as a deleted one's text, before it is deleted.
Result<void> keep_template_as_deleted(Database::Locked& connection, const std::string& id);
// The ids of the templates, for the sync to record those it has no record of.
Result<std::vector<std::string>> template_ids(Database::Locked& connection);

inline constexpr const char* drop_deleted_templates_sql =
    "DROP TABLE IF EXISTS sync_template_tombstones;";

}  // namespace quillnest
