#pragma once

#include "models/dashboard_stats.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace quillnest {

// What was written on one day: how many entries, their characters as the dashboard counts them,
// and their moods, most frequent first.
struct DayActivity {
    std::string date;
    std::int64_t entries = 0;
    std::int64_t characters = 0;
    std::vector<MoodStat> moods{};

    friend bool operator==(const DayActivity&, const DayActivity&) = default;
};

// One tag and the number of entries that carry it.
struct TagStat {
    std::string tag;
    std::int64_t count = 0;

    friend bool operator==(const TagStat&, const TagStat&) = default;
};

// Each as a compact JSON object, members in the record's order, appended to `out`: the bytes
// nlohmann::json's dump() writes for the same value, without building one for each of thousands.
void append_json(std::string& out, const DayActivity& day);
void append_json(std::string& out, const TagStat& stat);

}  // namespace quillnest
