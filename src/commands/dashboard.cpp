#include "commands/dashboard.hpp"

#include "base/clock.hpp"
#include "commands/lock_gate.hpp"

#include <algorithm>
#include <array>
#include <map>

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

// What the dashboard reads from sealed fields, in one pass that opens them on a second thread:
// the characters of every content as SUM(LENGTH(content)) counts them, and the moods as
// "GROUP BY mood ORDER BY COUNT(*) DESC" lists them. SQLite lists moods of equal count in
// descending byte order; the tests hold this order to SQLite's own answer.
struct SealedFigures {
    std::int64_t characters = 0;
    std::vector<MoodStat> moods;
};

Result<SealedFigures> sealed_figures(Database::Locked& connection, EntryCipher& cipher) {
    constexpr std::array<SealedColumn, 2> sealed{{
        {.index = 1, .name = "content"},
        {.index = 2, .name = "mood"},
    }};
    Statement rows = TRY(connection.prepare("SELECT id, content, mood FROM diary_entries"));
    SealedFigures figures;
    std::map<std::string, std::int64_t> moods;
    SealedScan scan(cipher, 3, sealed);
    TRY(scan.run(rows, [&](SealedScan::Row row) -> Result<void> {
        figures.characters += sqlite_text_length(row[1]);
        ++moods[row[2]];
        return {};
    }));
    for (auto& [mood, count] : moods) {
        figures.moods.push_back({.mood = mood, .count = count});
    }
    std::ranges::sort(figures.moods, [](const MoodStat& a, const MoodStat& b) {
        return a.count != b.count ? a.count > b.count : a.mood > b.mood;
    });
    return figures;
}

Result<std::vector<MoodStat>> mood_stats(Database::Locked& connection) {
    Statement rows = TRY(connection.prepare(
        "SELECT mood, COUNT(*) FROM diary_entries GROUP BY mood ORDER BY COUNT(*) DESC"));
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
    if (columns.cipher() == nullptr) {
        stats.total_words =
            TRY(count(connection, "SELECT COALESCE(SUM(LENGTH(content)), 0) FROM diary_entries"));
        stats.streak_days = streak(connection, today);
        stats.mood_stats = TRY(mood_stats(connection));
        return {};
    }
    SealedFigures figures = TRY(sealed_figures(connection, *columns.cipher()));
    stats.total_words = figures.characters;
    stats.streak_days = streak(connection, today);
    stats.mood_stats = std::move(figures.moods);
    return {};
}

}  // namespace

Result<DashboardStats> get_dashboard(AppState& state) {
    const HeldKey key = TRY(require_unlocked(state));
    auto connection = state.db.lock();
    DashboardStats stats;
    TRY(connection.with_entries(key, Access::Read, [&](const EntryColumns& columns) {
        return read_stats(connection, columns, state.clock->today(), stats);
    }));
    return stats;
}

}  // namespace quillnest
