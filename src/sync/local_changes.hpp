#pragma once

#include "db/database.hpp"
#include "db/template_rows.hpp"
#include "models/diary_entry.hpp"

#include <chrono>
#include <cstdint>
#include <string>

namespace quillnest {

using WallTime = std::chrono::sys_time<std::chrono::nanoseconds>;

// Milliseconds since the epoch, the wall-clock part of a stamp.
std::int64_t wall_ms(WallTime now);

// What the writing commands call inside their own transaction, so that a change is recorded for
// the next sync exactly when it is stored: a crash never keeps one without the other. Nothing is
// recorded by a diary that has never synced.

// `entry` as it now stands in the diary; each field that differs from what was recorded before
// gets a new stamp.
Result<void> record_entry_written(Database::Locked& connection, const EntryColumns& columns,
                                  const DiaryEntry& entry, WallTime now);
// Records the entries and templates the sync has no record of (a diary that joins, a restored
// backup) each as a write made when it last changed, so that what the folder learnt later wins
// over it.
Result<void> record_unrecorded_entries(Database::Locked& connection, const EntryColumns& columns,
                                       WallTime now);
Result<void> record_entry_deleted(Database::Locked& connection, const EntryColumns& columns,
                                  const std::string& id, WallTime now);
// The same for a template, as it now stands and when it is deleted (its text kept aside).
Result<void> record_template_written(Database::Locked& connection, const EntryColumns& columns,
                                     const TemplateRow& row, WallTime now);
Result<void> record_template_deleted(Database::Locked& connection, const EntryColumns& columns,
                                     const std::string& id, WallTime now);

}  // namespace quillnest
