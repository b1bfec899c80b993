// The habit settings and the daily goal: what is stored and refused, and the runs of days that
// reach the goal across month and year ends, days with nothing and a changing "today".

#include "models/goal_stats.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// Keeps the order the pairs are given in. The cases below list each date at most once, oldest
// first.
std::vector<DayCharacters> days(
    std::initializer_list<std::pair<const char*, std::int64_t>> figures) {
    std::vector<DayCharacters> listed;
    for (const auto& [date, characters] : figures) {
        listed.push_back({.date = date, .characters = characters});
    }
    return listed;
}

// Each case passes its own today. A current run may end today or yesterday: with 2024-02-28 and
// 02-29 at 100 and 03-01 at 40, today misses the goal of 100, yet the run of 2 stands and crosses
// a leap day. Once the last day that reached the goal lies two days back, as 05-02 does seen from
// 05-04, the current run is 0 while the longest stays 2.
TEST(GoalStats, RunsOfDaysThatReachTheGoal) {
    struct Case {
        const char* name;
        std::int64_t goal;
        std::vector<DayCharacters> days;
        std::chrono::year_month_day today;
        // Compared as a whole. A member left out keeps its default, so the last case, which names
        // only the goal, expects today and both runs at the values a new GoalStats starts with.
        GoalStats expected;
    };
    // clang-format off
    const Case cases[] = {
        {"a run over a year's end, today reached", 100,
         days({{"2025-12-30", 100}, {"2025-12-31", 250}, {"2026-01-01", 120}}), 2026y / 1 / 1,
         {.goal = 100, .today = 120, .current_streak = 3, .longest_streak = 3}},
        {"today not reached yet: the run that ends yesterday goes on", 100,
         days({{"2024-02-28", 100}, {"2024-02-29", 100}, {"2024-03-01", 40}}), 2024y / 3 / 1,
         {.goal = 100, .today = 40, .current_streak = 2, .longest_streak = 2}},
        {"a day with nothing ends a run; the longest is kept", 10,
         days({{"2026-01-29", 10}, {"2026-01-30", 10}, {"2026-01-31", 10}, {"2026-02-02", 11}}),
         2026y / 2 / 2, {.goal = 10, .today = 11, .current_streak = 1, .longest_streak = 3}},
        {"a day below the goal ends a run too", 10,
         days({{"2026-03-30", 10}, {"2026-03-31", 9}, {"2026-04-01", 10}}), 2026y / 4 / 2,
         {.goal = 10, .today = 0, .current_streak = 1, .longest_streak = 1}},
        {"two days without reaching it: no current run", 10,
         days({{"2026-05-01", 50}, {"2026-05-02", 50}}), 2026y / 5 / 4,
         {.goal = 10, .today = 0, .current_streak = 0, .longest_streak = 2}},
        {"days after today count for nothing", 10,
         days({{"2026-06-01", 10}, {"2026-06-02", 10}, {"2026-06-03", 10}}), 2026y / 6 / 1,
         {.goal = 10, .today = 10, .current_streak = 1, .longest_streak = 1}},
        {"no goal, no runs", 0,
         days({{"2026-06-01", 10}, {"2026-06-02", 10}}), 2026y / 6 / 2,
         {.goal = 0, .today = 10, .current_streak = 0, .longest_streak = 0}},
        {"nothing written", 500, {}, 2026y / 6 / 2, {.goal = 500}},
    };
    // clang-format on
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(goal_stats(test.goal, test.days, test.today), test.expected);
    }
}

// googletest builds this fixture anew for each TEST_F, so each test works on a TestDiary of its
// own. The first test depends on that, as it expects no habits table to be there yet.
class Habits : public ::testing::Test {
  protected:
    // The one-letter title adds nothing to the counts: the dashboard total checked below is the
    // sum of the content lengths alone.
    void write(const char* date, const std::string& content) {
        diary.ok("create_entry", {{"req", {{"title", "t"}, {"content", content}, {"date", date}}}});
    }

    // For any goal but 0, all four values differ from the defaults, so a member that was not
    // stored and fell back to its default makes the comparison fail.
    Json habits(int goal) {
        return {{"daily_goal", goal},
                {"daily_question", false},
                {"reminder", true},
                {"reminder_time", "07:30"}};
    }

    TestDiary diary;
};

TEST_F(Habits, AreKeptOnlyOnceChangedAndSurviveARestartButNotAWipe) {
    const Json defaults = {{"daily_goal", 0},
                           {"daily_question", true},
                           {"reminder", false},
                           {"reminder_time", "20:00"}};
    EXPECT_EQ(diary.ok("get_habits"), defaults);
    // A diary that never changed them keeps the tables it had.
    EXPECT_EQ(diary.app.rows("SELECT name FROM sqlite_schema WHERE name = 'habits'").size(), 0U);

    diary.ok("save_habits", {{"habits", habits(300)}});
    diary.ok("lock");
    // Locked, they are read and changed as the settings are.
    EXPECT_EQ(diary.ok("get_habits"), habits(300));
    // The habits are read again before the unlock that follows, so after a restart too they must
    // be readable without the password.
    diary.app.restart();
    EXPECT_EQ(diary.ok("get_habits"), habits(300));
    diary.ok("unlock", {{"password", "pw"}});
    diary.ok("wipe_all_data");
    EXPECT_EQ(diary.ok("get_habits"), defaults);
}

// The refused numbers lie one step outside the range, at -1 and 100001, and "24:00" is the first
// minute past the last valid one. "-1:30", "20:-5" and "+1:00" are five characters long with the
// colon in third place, so checking only the length and the colon would let them through; the
// signs themselves must be refused.
TEST_F(Habits, ValuesOutsideTheirRangeAreRefusedAndChangeNothing) {
    diary.ok("save_habits", {{"habits", habits(300)}});
    // Swaps one member of an otherwise valid set, so the error can only come from that member. The
    // case for a missing member can't be made this way and is written out in full.
    const auto with = [this](const char* key, const Json& value) {
        Json changed = habits(300);
        changed[key] = value;
        return Json{{"habits", changed}};
    };
    const auto prefix = std::string("invalid args `habits` for command `save_habits`: ");
    // clang-format off
    const std::pair<Json, std::string> cases[] = {
        {with("daily_goal", -1), "invalid value: daily_goal -1, expected 0 to 100000"},
        {with("daily_goal", 100001), "invalid value: daily_goal 100001, expected 0 to 100000"},
        {with("daily_goal", "300"), "invalid type: string, expected i32"},
        {with("reminder", 1), "invalid type: integer `1`, expected a boolean"},
        {with("reminder_time", "24:00"), "invalid value: reminder_time \"24:00\", expected a time \"HH:MM\" from 00:00 to 23:59"},
        {with("reminder_time", "7:30"), "invalid value: reminder_time \"7:30\", expected a time \"HH:MM\" from 00:00 to 23:59"},
        {with("reminder_time", "07:5x"), "invalid value: reminder_time \"07:5x\", expected a time \"HH:MM\" from 00:00 to 23:59"},
        {with("reminder_time", "-1:30"), "invalid value: reminder_time \"-1:30\", expected a time \"HH:MM\" from 00:00 to 23:59"},
        {with("reminder_time", "20:-5"), "invalid value: reminder_time \"20:-5\", expected a time \"HH:MM\" from 00:00 to 23:59"},
        {with("reminder_time", "+1:00"), "invalid value: reminder_time \"+1:00\", expected a time \"HH:MM\" from 00:00 to 23:59"},
        {{{"habits", {{"daily_goal", 1}, {"daily_question", true}, {"reminder", false}}}}, "missing field `reminder_time`"},
    };
    // clang-format on
    for (const auto& [args, error] : cases) {
        SCOPED_TRACE(args.dump());
        EXPECT_EQ(diary.refused("save_habits", args), prefix + error);
    }
    // One read after all the refusals is enough: had any bad value been stored, the habits would
    // no longer equal the set saved at the start.
    EXPECT_EQ(diary.ok("get_habits"), habits(300));
}

// The contents add up to 7 characters on 12-30, 1 + 4 on 12-31 and 5 on 01-01, so with a goal of 5
// each of the three days reaches it, two of them exactly.
TEST_F(Habits, TheGoalCountsCharactersAsTheDashboardDoesWhateverTodayIs) {
    diary.ok("save_habits", {{"habits", habits(5)}});
    write("2026-12-30", "今天写了五个字");
    write("2026-12-31", "写");
    write("2026-12-31", "🌧️ab");
    write("2027-01-01", "新年第一天");
    // Moves the clock before asking, so the same entries are judged against a different today each
    // time.
    const auto stats = [this](std::chrono::year_month_day today) {
        diary.app.clock().set_today(today);
        return diary.ok("get_goal_stats");
    };
    // Two entries of one day add up: 1 + 4 characters (the emoji and its variation selector).
    EXPECT_EQ(stats(2027y / 1 / 1),
              Json({{"goal", 5}, {"today", 5}, {"current_streak", 3}, {"longest_streak", 3}}));
    // Travelling west, it is still the last day of the year here: the next day does not count.
    EXPECT_EQ(stats(2026y / 12 / 31),
              Json({{"goal", 5}, {"today", 5}, {"current_streak", 2}, {"longest_streak", 2}}));
    // The last day that reached the goal is now two days back, so the current run is 0 while the
    // longest stays 3.
    EXPECT_EQ(stats(2027y / 1 / 3),
              Json({{"goal", 5}, {"today", 0}, {"current_streak", 0}, {"longest_streak", 3}}));
    EXPECT_EQ(diary.ok("get_dashboard")["total_words"], 7 + 1 + 4 + 5);

    // Turning encryption on must not change the figures: the counts are of the characters written,
    // whatever form the contents are stored in.
    diary.ok("set_encryption", {{"enabled", true}});
    EXPECT_EQ(stats(2027y / 1 / 1),
              Json({{"goal", 5}, {"today", 5}, {"current_streak", 3}, {"longest_streak", 3}}));
    // Unlike the habits themselves, which can be read while locked, the goal figures are refused
    // until the diary is unlocked.
    diary.ok("lock");
    EXPECT_EQ(diary.refused("get_goal_stats", Json::object()), "应用已锁定");
}

}  // namespace
}  // namespace quillnest::testing
