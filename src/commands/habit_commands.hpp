#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "models/goal_stats.hpp"
#include "models/habits.hpp"

namespace quillnest {

// The habits hold no diary text: like the settings, they are read and changed while locked too,
// which the reminder needs.
Result<Habits> get_habits(AppState& state);
Result<void> save_habits(AppState& state, const Habits& habits);

// Today's characters against the daily goal, and the runs of days that reached it.
Result<GoalStats> get_goal_stats(AppState& state);

}  // namespace quillnest
