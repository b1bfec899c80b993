#pragma once

#include "models/json_decode.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

// What the diary does to help the daily habit. A diary that never changed them has these.
struct Habits {
    // Characters a day, counted as the dashboard counts them; 0 sets no goal.
    std::int32_t daily_goal = 0;
    // A question for the day in the empty new-entry editor.
    bool daily_question = true;
    // A notification at `reminder_time`, local "HH:MM", on a day with no entry yet.
    bool reminder = false;
    std::string reminder_time = "20:00";

    friend bool operator==(const Habits&, const Habits&) = default;
};

// The most characters a day's goal may ask for.
inline constexpr std::int32_t largest_daily_goal = 100'000;

// Every field required; a goal outside 0 to `largest_daily_goal` or a time that is not a real
// "HH:MM" is refused.
Decoded<Habits> decode_habits(const nlohmann::json& value);
void to_json(nlohmann::ordered_json& json, const Habits& habits);

// Minutes after midnight of a "HH:MM" time, for 00:00 to 23:59; none for anything else.
std::optional<int> minutes_of_day(std::string_view time);

}  // namespace quillnest
