/*
 * Each test builds a throwaway diary through the same commands a user interface would call, then
 * compares the statistics that get_dashboard answers. The helper dashboard_on fixes the local day,
 * sets a password, creates the entries and parses the reply; the tests read single members of it
 * or its whole text. The last test inserts its row with SQL instead, since it needs a stored value
 * that makes the command fail.
 */
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace quillnest::testing {
namespace {

using namespace std::chrono_literals;
using OrderedJson = nlohmann::ordered_json;

// The mood and content defaults let a streak case name nothing but a date.
struct PlantedDay {
    const char* date;
    const char* mood = "😊";
    const char* content = "";
};

// The dashboard of a diary holding exactly these entries, on the given local day.
OrderedJson dashboard_on(std::chrono::year_month_day today,
                         const std::vector<PlantedDay>& entries) {
    TestApp app;
    app.clock().set_today(today);
    // EXPECT is used because GoogleTest's ASSERT macros need a function returning void, and this
    // one returns the statistics.
    EXPECT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    for (const PlantedDay& entry : entries) {
        const Reply reply = app.call("create_entry", {{"req",
                                                       {{"title", "t"},
                                                        {"content", entry.content},
                                                        {"mood", entry.mood},
                                                        {"date", entry.date}}}});
        EXPECT_EQ(reply.outcome, Reply::Outcome::Resolved) << reply.payload;
    }
    const Reply reply = app.call("get_dashboard");
    EXPECT_EQ(reply.outcome, Reply::Outcome::Resolved) << reply.payload;
    // An ordered parse keeps members in the order they were sent, so a dump also checks that
    // order.
    return OrderedJson::parse(reply.payload);
}

TEST(Dashboard, EmptyDiary) {
    EXPECT_EQ(
        dashboard_on(2024y / 3 / 9, {}).dump(),
        R"({"total_entries":0,"this_month":0,"streak_days":0,"total_words":0,"mood_stats":[]})");
}

TEST(Dashboard, StreakCountsTheRunEndingTodayOrYesterday) {
    struct Case {
        const char* name;
        std::chrono::year_month_day today;
        std::vector<PlantedDay> entries;
        // Consecutive days are counted, not entries: three entries on 2024-03-09 give 1. The run
        // may start yesterday, so 03-08 and 03-07 give 2, while 03-07 alone gives 0. An entry
        // dated 2024-04-01 gives 0 even with today and yesterday filled.
        int streak;
    };
    // clang-format off
    const Case cases[] = {
        {"today, yesterday, the day before", 2024y / 3 / 9,  {{"2024-03-09"}, {"2024-03-08"}, {"2024-03-07"}}, 3},
        {"yesterday and the day before",     2024y / 3 / 9,  {{"2024-03-08"}, {"2024-03-07"}}, 2},
        {"only the day before yesterday",    2024y / 3 / 9,  {{"2024-03-07"}}, 0},
        {"today, then a gap",                2024y / 3 / 9,  {{"2024-03-09"}, {"2024-03-07"}}, 1},
        {"three entries today",              2024y / 3 / 9,  {{"2024-03-09"}, {"2024-03-09"}, {"2024-03-09"}}, 1},
        {"a future entry breaks it",         2024y / 3 / 9,  {{"2024-04-01"}, {"2024-03-09"}, {"2024-03-08"}}, 0},
        {"across a leap day",                2024y / 3 / 1,  {{"2024-03-01"}, {"2024-02-29"}, {"2024-02-28"}}, 3},
        {"across a year end",                2024y / 1 / 1,  {{"2023-12-31"}, {"2023-12-30"}}, 2},
        {"no leap day in 2023",              2023y / 3 / 1,  {{"2023-03-01"}, {"2023-02-28"}}, 2},
        {"unpadded dates never match",       2024y / 3 / 5,  {{"2024-3-5"}, {"2024-03-04"}}, 0},
        {"an undated entry is harmless",     2024y / 3 / 9,  {{"2024-03-09"}, {""}}, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dashboard_on(c.today, c.entries)["streak_days"], c.streak);
    }
}

TEST(Dashboard, CountsMonthsCharactersAndMoods) {
    // Text is counted in code points: four emoji give 4, the sun with its variation selector gives
    // 2, and two Chinese characters plus "abc" give 5.
    const OrderedJson stats = dashboard_on(2024y / 3 / 9, {
                                                              {"2024-03-01", "😊", "😊😊😊😊"},
                                                              {"2024-02-29", "😢", "☀️"},
                                                              {"2025-01-01", "😊", "中文abc"},
                                                              {"2024-03-09", "😊", ""},
                                                          });
    EXPECT_EQ(stats["total_entries"], 4);
    // 2024-03-01, 2024-03-09 and 2025-01-01 count; 2024-02-29 does not.
    EXPECT_EQ(stats["this_month"], 3);  // later months count too
    EXPECT_EQ(stats["total_words"], 4 + 2 + 5);
    EXPECT_EQ(stats["streak_days"], 0);  // the 2025 entry sorts above today
    EXPECT_EQ(stats["mood_stats"].dump(), R"([{"mood":"😊","count":3},{"mood":"😢","count":1}])");
}

TEST(Dashboard, AnUnreadableMoodFailsTheWholeCommand) {
    TestApp app;
    ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    // NULL is written out because leaving mood out would store the column's default.
    app.sql(
        "INSERT INTO diary_entries (id, title, mood, date, created_at, updated_at) "
        "VALUES ('x', 't', NULL, '2024-01-01', 'c', 'u')");
    EXPECT_EQ(app.call("get_dashboard"),
              rejected("数据库错误: Invalid column type Null at index: 0, name: mood"));
}

}  // namespace
}  // namespace quillnest::testing
