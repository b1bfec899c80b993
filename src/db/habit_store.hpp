#pragma once

#include "db/database.hpp"
#include "models/habits.hpp"

namespace quillnest {

// The diary's habits, from the table the first change of them makes; the defaults before.
Result<Habits> read_habits(Database::Locked& connection);

Result<void> write_habits(Database::Locked& connection, const Habits& habits);

// Forgets them, as a wipe does.
inline constexpr const char* drop_habits_sql = "DROP TABLE IF EXISTS habits;";

}  // namespace quillnest
