#pragma once

#include "models/activity.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <span>

namespace quillnest {

// How the daily goal stands: the goal, today's characters, and the runs of consecutive days
// whose characters reached it. The current run ends today, or yesterday while today has not
// reached the goal yet, as the dashboard's streak does; without a goal there is no run.
struct GoalStats {
    std::int64_t goal = 0;
    std::int64_t today = 0;
    std::int64_t current_streak = 0;
    std::int64_t longest_streak = 0;

    friend bool operator==(const GoalStats&, const GoalStats&) = default;
};

// From each day's figures, oldest first, as `get_activity` lists them.
GoalStats goal_stats(std::int64_t goal, std::span<const DayActivity> days,
                     std::chrono::year_month_day today);

void to_json(nlohmann::ordered_json& json, const GoalStats& stats);

}  // namespace quillnest
