#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "models/activity.hpp"
#include "models/goal_stats.hpp"

#include <string>
#include <vector>

namespace quillnest {

// Every day from `from` to `to` (both "YYYY-MM-DD", inclusive) that has entries, oldest first,
// with what was written on it. Dates stored in another form are not days and are left out.
Result<std::vector<DayActivity>> get_activity(AppState& state, const std::string& from,
                                              const std::string& to);

// The characters written on each day that has entries, oldest first, counted as the dashboard
// counts them.
Result<std::vector<DayCharacters>> get_daily_characters(AppState& state);

// Every tag in the diary with the number of entries that carry it, most used first and tags used
// equally often in byte order.
Result<std::vector<TagStat>> get_tag_stats(AppState& state);

}  // namespace quillnest
