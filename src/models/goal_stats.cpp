/*
 * Works out today's characters and the goal streaks in one pass over the days, then writes them as
 * JSON. The pass relies on days sorted oldest first with each date once, as a run grows only from
 * the day just before.
 */
#include "models/goal_stats.hpp"

#include "models/calendar_date.hpp"

#include <algorithm>

namespace quillnest {

GoalStats goal_stats(std::int64_t goal, std::span<const DayCharacters> days,
                     std::chrono::year_month_day today) {
    using std::chrono::sys_days;
    constexpr std::chrono::days one_day{1};
    GoalStats stats{.goal = goal};
    const sys_days this_day{today};
    // The run that reaches the last met day, and the day it reached.
    std::int64_t run = 0;
    std::optional<sys_days> last_met;
    for (const DayCharacters& day : days) {
        const auto date = parse_calendar_date(day.date);
        if (!date) {
            continue;
        }
        const sys_days lived{*date};
        if (lived == this_day) {
            // Set before the goal is tested, so today's count is reported even without a goal.
            stats.today = day.characters;
        }
        // A goal of zero or less would be met by every day, so it counts none; days after today
        // are left out of the runs.
        if (goal <= 0 || day.characters < goal || lived > this_day) {
            continue;
        }
        // With days 1, 2 and 4 met, run goes 1, 2, 1 and the longest streak is 2.
        run = last_met && *last_met + one_day == lived ? run + 1 : 1;
        last_met = lived;
        stats.longest_streak = std::max(stats.longest_streak, run);
    }
    // If the last met day is the 4th, the run still counts on the 5th and is 0 from the 6th.
    if (last_met && (*last_met == this_day || *last_met + one_day == this_day)) {
        stats.current_streak = run;
    }
    return stats;
}

void to_json(nlohmann::ordered_json& json, const GoalStats& stats) {
    json = nlohmann::ordered_json{
        {"goal", stats.goal},
        {"today", stats.today},
        {"current_streak", stats.current_streak},
        {"longest_streak", stats.longest_streak},
    };
}

}  // namespace quillnest
