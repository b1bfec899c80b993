/*
 * Turns the habits record from JSON into a checked Habits value and back. decode_habits runs in
 * three stages: read every field by type, ask the reader which were absent, then check the ranges.
 * minutes_of_day does the time check, so a stored reminder time is one it can convert.
 */
#include "models/habits.hpp"

#include "base/result.hpp"

namespace quillnest {

std::optional<int> minutes_of_day(std::string_view time) {
    const auto digit = [&](std::size_t place) {
        return time[place] >= '0' && time[place] <= '9';
    };
    // The length test must stay first: the later tests index up to place 4, and short-circuiting
    // keeps them off shorter text. "9:05" has four characters and is refused here.
    if (time.size() != 5 || time[2] != ':' || !digit(0) || !digit(1) || !digit(3) || !digit(4)) {
        return std::nullopt;
    }
    const auto value = [&](std::size_t place) {
        return (time[place] - '0') * 10 + (time[place + 1] - '0');
    };
    const int hours = value(0);
    const int minutes = value(3);
    // Two digits can reach 99, so "24:00" and "12:60" stop here; "20:00" gives 20 * 60 + 0 = 1200.
    if (hours > 23 || minutes > 59) {
        return std::nullopt;
    }
    return hours * 60 + minutes;
}

Decoded<Habits> decode_habits(const nlohmann::json& value) {
    const RecordReader reader = TRY(RecordReader::open(value, "Habits"));
    Habits habits{
        .daily_goal = TRY(reader.required_i32("daily_goal")),
        .daily_question = TRY(reader.required_bool("daily_question")),
        .reminder = TRY(reader.required_bool("reminder")),
        .reminder_time = TRY(reader.required_string("reminder_time")),
    };
    // The required_* readers answer a default for an absent field, so absence shows only here.
    // Asked after the range checks, an absent reminder_time would be reported as an invalid empty
    // time.
    if (auto missing =
            reader.missing({"daily_goal", "daily_question", "reminder", "reminder_time"})) {
        return std::unexpected(std::move(*missing));
    }
    if (habits.daily_goal < 0 || habits.daily_goal > largest_daily_goal) {
        return std::unexpected("invalid value: daily_goal " + std::to_string(habits.daily_goal) +
                               ", expected 0 to " + std::to_string(largest_daily_goal));
    }
    if (!minutes_of_day(habits.reminder_time)) {
        return std::unexpected("invalid value: reminder_time " +
                               nlohmann::json(habits.reminder_time).dump() +
                               ", expected a time \"HH:MM\" from 00:00 to 23:59");
    }
    return habits;
}

void to_json(nlohmann::ordered_json& json, const Habits& habits) {
    json = nlohmann::ordered_json{
        {"daily_goal", habits.daily_goal},
        {"daily_question", habits.daily_question},
        {"reminder", habits.reminder},
        {"reminder_time", habits.reminder_time},
    };
}

}  // namespace quillnest
