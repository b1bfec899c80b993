/*
 * Keeps the habits and the day of the last reminder in one row, with id 1, of a table that
 * `write_habits` creates on first use. Until then reads answer with the defaults or with no day,
 * so `write_habits` has to come before `write_reminded_on`.
 */
#include "db/habit_store.hpp"

namespace quillnest {

Result<Habits> read_habits(Database::Locked& connection) {
    Habits habits;
    // Preparing the SELECT would fail on a missing table, so its absence is checked first.
    if (!TRY(connection.has_table("habits"))) {
        return habits;
    }
    Statement row = TRY(connection.prepare(
        "SELECT daily_goal, daily_question, reminder, reminder_time FROM habits WHERE id = 1"));
    // Without a row the defaults in `habits` stand.
    if (TRY(row.step())) {
        habits.daily_goal = TRY(row.column_int32(0));
        habits.daily_question = TRY(row.column_int64(1)) != 0;
        habits.reminder = TRY(row.column_int64(2)) != 0;
        habits.reminder_time = TRY(row.column_text(3));
    }
    return habits;
}

Result<void> write_habits(Database::Locked& connection, const Habits& habits) {
    // Creating the table and filling its row commit together, so a failed first write leaves no
    // empty table behind.
    return connection.transaction([&]() -> Result<void> {
        // The primary key together with the CHECK allows a single row, which the upsert below then
        // finds by its conflict on id 1.
        TRY(connection.execute_batch(
            "CREATE TABLE IF NOT EXISTS habits (id INTEGER PRIMARY KEY CHECK (id = 1), "
            "daily_goal INTEGER NOT NULL, daily_question INTEGER NOT NULL, reminder INTEGER NOT "
            "NULL, reminder_time TEXT NOT NULL, reminded_on TEXT);"));
        // The day the reminder was last given stays when the habits change.
        Statement write = TRY(connection.prepare(
            "INSERT INTO habits (id, daily_goal, daily_question, reminder, reminder_time) VALUES "
            "(1, ?1, ?2, ?3, ?4) ON CONFLICT (id) DO UPDATE SET daily_goal = excluded.daily_goal, "
            "daily_question = excluded.daily_question, reminder = excluded.reminder, "
            "reminder_time = excluded.reminder_time"));
        TRY(write.bind_int64(1, habits.daily_goal));
        TRY(write.bind_int64(2, habits.daily_question ? 1 : 0));
        TRY(write.bind_int64(3, habits.reminder ? 1 : 0));
        TRY(write.bind_text(4, habits.reminder_time));
        TRY(write.step());
        return {};
    });
}

Result<std::optional<std::string>> reminded_on(Database::Locked& connection) {
    if (!TRY(connection.has_table("habits"))) {
        return std::nullopt;
    }
    // `reminded_on` is NULL until a reminder is recorded; COALESCE makes that an empty text, which
    // the return below turns into no day.
    Statement row =
        TRY(connection.prepare("SELECT COALESCE(reminded_on, '') FROM habits WHERE id = 1"));
    if (!TRY(row.step())) {
        return std::nullopt;
    }
    std::string day = TRY(row.column_text(0));
    return day.empty() ? std::nullopt : std::optional<std::string>(std::move(day));
}

Result<void> write_reminded_on(Database::Locked& connection, const std::string& day) {
    // Only updates: preparing fails when the table is missing, and a table without its row stays
    // unchanged while the call succeeds.
    Statement write = TRY(connection.prepare("UPDATE habits SET reminded_on = ?1 WHERE id = 1"));
    TRY(write.bind_text(1, day));
    TRY(write.step());
    return {};
}

}  // namespace quillnest
