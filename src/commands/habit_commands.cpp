/*
 * Reads and writes the habits under the database lock, and sets their daily goal against the
 * characters written per day.
 */
#include "commands/habit_commands.hpp"

#include "commands/activity.hpp"
#include "db/habit_store.hpp"

namespace quillnest {

Result<Habits> get_habits(AppState& state) {
    auto connection = state.db.lock();
    return read_habits(connection);
}

Result<void> save_habits(AppState& state, const Habits& habits) {
    auto connection = state.db.lock();
    return write_habits(connection, habits);
}

Result<GoalStats> get_goal_stats(AppState& state) {
    const auto days = TRY(get_daily_characters(state));
    // No connection may be held here, since get_habits takes the lock itself.
    const Habits habits = TRY(get_habits(state));
    return goal_stats(habits.daily_goal, days, state.clock->today());
}

}  // namespace quillnest
