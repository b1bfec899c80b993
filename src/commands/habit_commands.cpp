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
    // Every day that has entries, with its characters counted as the dashboard counts them.
    const auto days = TRY(get_activity(state, "0000-01-01", "9999-12-31"));
    const Habits habits = TRY(get_habits(state));
    return goal_stats(habits.daily_goal, days, state.clock->today());
}

}  // namespace quillnest
