#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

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

// The characters written on one day, as the dashboard counts them.
struct DayCharacters {
    std::string date;
    std::int64_t characters = 0;
};

// From each day's characters, oldest first; dates that are not days count for nothing.
GoalStats goal_stats(std::int64_t goal, std::span<const DayCharacters> days,
                     std::chrono::year_month_day today);

void to_json(nlohmann::ordered_json& json, const GoalStats& stats);

}  // namespace quillnest
