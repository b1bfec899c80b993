#pragma once

#include "db/database.hpp"
#include "db/entry_columns.hpp"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// The nine columns of an entry's row, in the order `entry_from_row` reads them.
inline constexpr std::string_view entry_column_names =
    "id,title,content,mood,weather,tags,date,created_at,updated_at";

// Where an entry's row is: among the diary's entries, or, for an entry a syncing diary deleted,
// kept aside with the same columns in the same stored form, since a write the deletion had not
// seen may still bring it back.
enum class EntryTable { Shown, Deleted };

// The table's name, for SQL.
std::string_view table_name(EntryTable table);

// Makes the table of deleted entries' kept text where a syncing diary does not have it yet.
Result<void> ensure_deleted_entries_table(Database::Locked& connection);

// Hands `use` the row of the entry with this id, when the table holds one; whether it did. The
// view is valid only during the call.
Result<bool> read_entry_row(Database::Locked& connection, const EntryColumns& columns,
                            EntryTable table, const std::string& id,
                            const std::function<void(const DiaryEntryView&)>& use);

// Writes the entry's nine values (as `bind_entry` orders them) over its row, or as a new row. The
// values must stay as they are until the call returns.
Result<void> write_entry_row(Database::Locked& connection, const EntryColumns& columns,
                             EntryTable table, const std::array<std::string_view, 9>& values);

Result<void> delete_entry_row(Database::Locked& connection, EntryTable table,
                              const std::string& id);

// Keeps the diary's row of the entry aside as a deleted entry's text.
Result<void> keep_row_as_deleted(Database::Locked& connection, const std::string& id);

// Every row of the table whose id meets `condition` (an SQL expression over `id`), in the
// table's order.
Result<void> visit_entry_rows(Database::Locked& connection, const EntryColumns& columns,
                              EntryTable table, std::string_view condition,
                              const EntryVisitor& visit);
Result<void> delete_entry_rows(Database::Locked& connection, EntryTable table,
                               std::string_view condition);

// Every entry whose tags text holds `text` anywhere, a superset of those carrying it as a tag;
// copied out, so that the caller may rewrite them.
Result<std::vector<DiaryEntry>> entries_with_tags_holding(Database::Locked& connection,
                                                          const EntryColumns& columns,
                                                          const std::string& text);

// Sets the entry's tags text and its update time, as `entry` holds them.
Result<void> write_entry_tags(Database::Locked& connection, const EntryColumns& columns,
                              const DiaryEntry& entry);

}  // namespace quillnest
