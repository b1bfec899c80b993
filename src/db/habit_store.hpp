#pragma once

#include "db/database.hpp"
#include "models/habits.hpp"

#include <optional>
#include <string>

namespace quillnest {

// The diary's habits, from the table the first change of them makes; the defaults before.
Result<Habits> read_habits(Database::Locked& connection);

Result<void> write_habits(Database::Locked& connection, const Habits& habits);

// The day ("YYYY-MM-DD") the daily reminder was last given, so that it is given once a day
// whatever the app's restarts; none before the first.
Result<std::optional<std::string>> reminded_on(Database::Locked& connection);
Result<void> write_reminded_on(Database::Locked& connection, const std::string& day);

// Forgets them, as a wipe does.
inline constexpr const char* drop_habits_sql = "DROP TABLE IF EXISTS habits;";

}  // namespace quillnest
