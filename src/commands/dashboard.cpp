#include "commands/dashboard.hpp"

#include "commands/clock.hpp"
#include "commands/lock_gate.hpp"

namespace quillnest {

namespace {

Result<std::int64_t> count(Database::Locked& connection, const char* sql,
                           const std::string* parameter = nullptr) {
    Statement statement = TRY(connection.prepare(sql));
    if (parameter != nullptr) {
        TRY(statement.bind_text(1, *parameter));
    }
    TRY(statement.step());
    return statement.column_int64(0);
}

// Consecutive days with an entry, ending today or, when nothing is written yet today,
// yesterday. The dates come newest first and distinct, so the run ends at the first date that
// is not the day expected; unreadable rows are skipped and a failing step just ends the list.
std::int64_t streak(Database::Locked& connection, std::chrono::year_month_day today) {
    auto dates = connection.prepare("SELECT DISTINCT date FROM diary_entries ORDER BY date DESC");
    if (!dates) {
        return 0;
    }
    std::int64_t days = 0;
    std::chrono::sys_days check{today};
    bool first = true;
    while (true) {
        const auto row = dates->step();
        if (!row || !*row) {
            return days;
        }
        const auto date = dates->column_text(0);
        if (!date) {
            continue;
        }
        if (first && *date != date_text(today)) {
            check -= std::chrono::days{1};
        }
        first = false;
        if (*date != date_text(check)) {
            return days;
        }
        ++days;
        check -= std::chrono::days{1};
    }
}

Result<std::vector<MoodStat>> mood_stats(Database::Locked& connection,
                                         const EntryColumns& columns) {
    // Grouped by the opened text, so that the groups and their order are a plain diary's.
    const std::string mood = columns.text("mood");
    Statement rows =
        TRY(connection.prepare("SELECT " + mood + ", COUNT(*) FROM diary_entries GROUP BY " + mood +
                               " ORDER BY COUNT(*) DESC"));
    std::vector<MoodStat> stats;
    while (TRY(rows.step())) {
        stats.push_back({.mood = TRY(rows.column_text(0)), .count = TRY(rows.column_int64(1))});
    }
    return stats;
}

Result<void> read_stats(Database::Locked& connection, const EntryColumns& columns,
                        std::chrono::year_month_day today, DashboardStats& stats) {
    const std::string month_start =
        date_text(std::chrono::year_month_day{today.year(), today.month(), std::chrono::day{1}});
    stats.total_entries = TRY(count(connection, "SELECT COUNT(*) FROM diary_entries"));
    stats.this_month =
        TRY(count(connection, "SELECT COUNT(*) FROM diary_entries WHERE date >= ?1", &month_start));
    const std::string total_words =
        "SELECT COALESCE(SUM(LENGTH(" + columns.text("content") + ")), 0) FROM diary_entries";
    stats.total_words = TRY(count(connection, total_words.c_str()));
    stats.streak_days = streak(connection, today);
    stats.mood_stats = TRY(mood_stats(connection, columns));
    return {};
}

}  // namespace

Result<DashboardStats> get_dashboard(AppState& state) {
    const DataKey key = TRY(require_unlocked(state));
    auto connection = state.db.lock();
    DashboardStats stats;
    TRY(connection.with_entries(key, Access::Read, [&](const EntryColumns& columns) {
        return read_stats(connection, columns, state.clock->today(), stats);
    }));
    return stats;
}

}  // namespace quillnest
