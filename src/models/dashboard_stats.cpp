/*
 * Turns the dashboard figures into JSON. ordered_json keeps members in the order written here, and
 * the mood list becomes an array through the overload for its elements.
 */
#include "models/dashboard_stats.hpp"

namespace quillnest {

void to_json(nlohmann::ordered_json& json, const MoodStat& stat) {
    json = nlohmann::ordered_json{{"mood", stat.mood}, {"count", stat.count}};
}

void to_json(nlohmann::ordered_json& json, const DashboardStats& stats) {
    json = nlohmann::ordered_json{
        {"total_entries", stats.total_entries}, {"this_month", stats.this_month},
        {"streak_days", stats.streak_days},     {"total_words", stats.total_words},
        {"mood_stats", stats.mood_stats},
    };
}

}  // namespace quillnest
