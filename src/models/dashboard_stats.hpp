/*
 * Holds dashboard figures that start at zero or empty, with equality and JSON conversion;
 * nlohmann::json finds the overloads by argument-dependent lookup.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace quillnest {

struct MoodStat {
    std::string mood;
    std::int64_t count = 0;

    friend bool operator==(const MoodStat&, const MoodStat&) = default;
};

struct DashboardStats {
    std::int64_t total_entries = 0;
    std::int64_t this_month = 0;
    std::int64_t streak_days = 0;
    std::int64_t total_words = 0;
    std::vector<MoodStat> mood_stats;

    // The mood list compares element by element, so the same counts in another order are unequal.
    friend bool operator==(const DashboardStats&, const DashboardStats&) = default;
};

void to_json(nlohmann::ordered_json& json, const MoodStat& stat);
void to_json(nlohmann::ordered_json& json, const DashboardStats& stats);

}  // namespace quillnest
