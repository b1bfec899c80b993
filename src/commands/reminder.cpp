/*
 * Checks the habits, the local clock and the diary inside one transaction, and leaves today's date
 * behind as the mark that stops a second reminder.
 */
#include "commands/reminder.hpp"

#include "base/clock.hpp"
#include "db/habit_store.hpp"

namespace quillnest {

namespace {

// Dates are never sealed, so this needs no key.
Result<bool> has_entry_on(Database::Locked& connection, const std::string& day) {
    Statement row =
        TRY(connection.prepare("SELECT EXISTS (SELECT 1 FROM diary_entries WHERE date = ?1)"));
    TRY(row.bind_text(1, day));
    TRY(row.step());
    return TRY(row.column_int64(0)) != 0;
}

}  // namespace

Result<bool> take_due_reminder(AppState& state) {
    auto connection = state.db.lock();
    bool due = false;
    auto taken = connection.transaction([&]() -> Result<void> {
        const Habits habits = TRY(read_habits(connection));
        const auto minute = minutes_of_day(habits.reminder_time);
        const LocalMoment now = state.clock->local_now();
        const std::string today = date_text(now.date);
        // The tests run left to right and stop at the first that holds, so the two queries wait
        // until the time has come. For 20:00 the minute is 1200: 19:59 is 1199 and ends here.
        if (!habits.reminder || !minute || now.minute_of_day < *minute ||
            TRY(reminded_on(connection)) == today || TRY(has_entry_on(connection, today))) {
            return {};
        }
        TRY(write_reminded_on(connection, today));
        due = true;
        return {};
    });
    // A failed transaction returns its error before `due` is looked at, so a reminder is never
    // announced without its record.
    TRY(taken);
    return due;
}

}  // namespace quillnest
