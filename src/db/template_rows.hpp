#pragma once

#include "db/database.hpp"
#include "db/entry_columns.hpp"
#include "models/entry_template.hpp"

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

Result<void> delete_template_row(Database::Locked& connection, const std::string& id);

// Forgets them, as a wipe does.
inline constexpr const char* drop_templates_sql = "DROP TABLE IF EXISTS entry_templates;";

}  // namespace quillnest
