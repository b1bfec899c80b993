/*
 * Plants a small diary through the app's commands and checks the exact answers of get_activity,
 * get_tag_stats and get_on_this_day, then the splitting of tag text on its own. The fixture class
 * fills the diary in SetUp; its tests query through ask(), which records each question with its
 * reply, and TearDown turns encryption on and repeats the questions, expecting equal replies.
 * Answers are parsed into ordered JSON, so comparing dumps also checks the order of the keys. The
 * standalone tests that need a diary set up their own, with other contents or to be locked.
 */
#include "models/tag_list.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillnest::testing {
namespace {

using OrderedJson = nlohmann::ordered_json;

// Filled by position in `fixture`. All five fields have the same type, so reordering them here
// without reordering the rows would still compile and plant wrong data.
struct PlantedEntry {
    const char* title;
    const char* date;
    const char* mood;
    const char* content;
    const char* tags;
};

// Leap days, a year end, moods that tie, tags with spaces, empty pieces and repeats, and two
// dates that are not days in the "YYYY-MM-DD" form.
const PlantedEntry fixture[] = {
    {"年末", "2023-12-31", "😊", "年末", " 旅行 , 家人,,旅行"},
    {"年末又一篇", "2023-12-31", "😢", "ab", ""},
    {"新年", "2024-01-01", "😢", "新年快乐", "家人"},
    {"新年二", "2024-01-01", "😊", "abc", "\u3000工作\u3000"},
    {"新年三", "2024-01-01", "😢", "", ""},
    {"闰日", "2024-02-29", "😡", "闰日", "\t旅行\n"},
    {"上个闰日", "2020-02-29", "😊", "四年前", "旅行"},
    {"三月", "2023-03-01", "😴", "x", "工作, 家人"},
    {"坏日期", "2024-02-3", "😊", "", "坏日期"},
    {"前年年末", "2022-12-31", "😊", "去年的年末", ","},
};

class ActivityTest : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs, then with
    // nothing recorded in `asked`.
    void SetUp() override {
        ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
        for (const PlantedEntry& entry : fixture) {
            const Reply reply = app.call("create_entry", {{"req",
                                                           {{"title", entry.title},
                                                            {"content", entry.content},
                                                            {"mood", entry.mood},
                                                            {"tags", entry.tags},
                                                            {"date", entry.date}}}});
            ASSERT_EQ(reply.outcome, Reply::Outcome::Resolved) << reply.payload;
        }
    }

    // The command's answer, which must be the same for the diary sealed; the sealed one is asked
    // once every plain answer of the test is in.
    OrderedJson ask(const char* command, const nlohmann::json& args = nlohmann::json::object()) {
        const Reply reply = app.call(command, args);
        // EXPECT rather than ASSERT, because the fatal form returns without a value and so cannot
        // be used in a function that returns one.
        EXPECT_EQ(reply.outcome, Reply::Outcome::Resolved) << reply.payload;
        // The whole reply is kept, not the parsed JSON, so the later comparison covers the outcome
        // and the payload as they came.
        asked.push_back({command, args, reply});
        return OrderedJson::parse(reply.payload);
    }

    // Encryption is switched on only here, so every answer given in a test body comes from the
    // plain diary. A test that enabled it earlier would leave nothing to compare.
    void TearDown() override {
        ASSERT_EQ(app.call("set_encryption", {{"enabled", true}}), resolved("null"));
        for (const auto& [command, args, plain] : asked) {
            SCOPED_TRACE(command + " " + args.dump());
            EXPECT_EQ(app.call(command, args), plain);
        }
    }

    struct Asked {
        std::string command;
        nlohmann::json args;
        Reply reply;
    };
    TestApp app;
    std::vector<Asked> asked;
};

// The braced pairs become a JSON object, and the text is copied into it, so the arguments need not
// outlive the call.
nlohmann::json range(const char* from, const char* to) {
    return {{"from", from}, {"to", to}};
}

// Characters are code points, not bytes: 2023-12-31 has 年末 and ab, 2 + 2 = 4, and 2024-01-01 has 4
// + 3 + 0 = 7. Both ends of the range count, and days without entries are left out instead of
// being listed with zeros. Moods go by count first, so 😢 with 2 precedes 😊 with 1, although 😊 is
// first in the tie of the day before.
TEST_F(ActivityTest, ActivityListsEachDayOfTheRangeWithItsFigures) {
    struct Case {
        const char* from;
        const char* to;
        const char* answer;
    };
    // clang-format off
    const Case cases[] = {
        // Characters count as LENGTH does; tied moods in byte order.
        {"2023-12-31", "2024-01-01",
         R"([{"date":"2023-12-31","entries":2,"characters":4,"moods":[{"mood":"😊","count":1},{"mood":"😢","count":1}]},)"
         R"({"date":"2024-01-01","entries":3,"characters":7,"moods":[{"mood":"😢","count":2},{"mood":"😊","count":1}]}])"},
        // "2024-02-3" sorts inside February but is not a day.
        {"2024-02-01", "2024-02-29",
         R"([{"date":"2024-02-29","entries":1,"characters":2,"moods":[{"mood":"😡","count":1}]}])"},
        {"2024-02-29", "2024-12-31",
         R"([{"date":"2024-02-29","entries":1,"characters":2,"moods":[{"mood":"😡","count":1}]}])"},
        {"2020-02-29", "2020-02-29",
         R"([{"date":"2020-02-29","entries":1,"characters":3,"moods":[{"mood":"😊","count":1}]}])"},
        {"2024-01-02", "2024-01-02", "[]"},
        {"1999-01-01", "2019-12-31", "[]"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + ".." + c.to);
        EXPECT_EQ(ask("get_activity", range(c.from, c.to)).dump(), c.answer);
    }
    // The ten entries fall on six real days: 2020-02-29, 2022-12-31, 2023-03-01, 2023-12-31,
    // 2024-01-01 and 2024-02-29. The entry dated "2024-02-3" is missing even from the widest
    // range.
    EXPECT_EQ(ask("get_activity", range("0000-01-01", "9999-12-31")).size(), 6U);
}

// 旅行 is written twice in 年末 but counts once there; with 闰日 and 上个闰日 that makes 3. 家人 also reaches
// 3, and the tie is listed in byte order. Dates play no part, so the tag of the entry dated
// "2024-02-3" is counted, while tags of "" or "," add nothing.
TEST_F(ActivityTest, TagStatsCountEachTagOncePerEntryMostUsedFirst) {
    EXPECT_EQ(ask("get_tag_stats").dump(),
              R"([{"tag":"家人","count":3},{"tag":"旅行","count":3},)"
              R"({"tag":"工作","count":2},{"tag":"坏日期","count":1}])");
}

TEST_F(ActivityTest, OnThisDayFindsEarlierYearsNewestFirst) {
    struct Case {
        const char* date;
        std::vector<std::string> dates;
    };
    // Only years before the asked one match, so 2022-12-31 finds neither itself nor the two
    // entries of 2023. A leap day is not moved to a neighbour in common years: 2025-02-28 finds
    // nothing and 2025-03-01 finds only 2023-03-01.
    const Case cases[] = {
        {"2024-12-31", {"2023-12-31", "2023-12-31", "2022-12-31"}},
        {"2025-01-01", {"2024-01-01", "2024-01-01", "2024-01-01"}},
        // 29 February looks at 29 February only, and never at its own year.
        {"2024-02-29", {"2020-02-29"}},
        {"2028-02-29", {"2024-02-29", "2020-02-29"}},
        {"2025-02-28", {}},
        {"2025-03-01", {"2023-03-01"}},
        {"2023-03-01", {}},
        {"2022-12-31", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const OrderedJson found = ask("get_on_this_day", {{"date", c.date}});
        std::vector<std::string> dates;
        for (const OrderedJson& entry : found) {
            dates.push_back(entry["date"]);
        }
        EXPECT_EQ(dates, c.dates);
    }
    // Each found entry reads exactly as get_entries lists it.
    const OrderedJson entries = ask("get_entries");
    // 2032 is later than both planted leap days, so the entries of 2024 and 2020 are both found.
    const OrderedJson leap = ask("get_on_this_day", {{"date", "2032-02-29"}});
    ASSERT_EQ(leap.size(), 2U);
    for (const OrderedJson& found : leap) {
        const auto same = std::ranges::find(entries, found["id"],
                                            [](const OrderedJson& entry) { return entry["id"]; });
        // Must be fatal, since the next line dereferences the iterator.
        ASSERT_NE(same, entries.end());
        EXPECT_EQ(same->dump(), found.dump());
    }
}

TEST(OnThisDay, EntriesOfOneDayComeInTheOrderGetEntriesListsThem) {
    TestApp app;
    ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    // 晚上写的 is stored first but gets the later created_at below. Sorting by latest stored would put
    // 早上写的 on top; the test expects 晚上写的, the one with the later created_at.
    for (const char* title : {"晚上写的", "早上写的"}) {
        const Reply reply = app.call(
            "create_entry", {{"req", {{"title", title}, {"content", ""}, {"date", "2023-05-05"}}}});
        ASSERT_EQ(reply.outcome, Reply::Outcome::Resolved) << reply.payload;
    }
    // Written in the other order than they were stored, as an import can leave them.
    app.sql(
        "UPDATE diary_entries SET created_at = '2023-05-05T20:00:00Z' WHERE title = '晚上写的';"
        "UPDATE diary_entries SET created_at = '2023-05-05T08:00:00Z' WHERE title = '早上写的';");
    const OrderedJson found =
        OrderedJson::parse(app.call("get_on_this_day", {{"date", "2024-05-05"}}).payload);
    ASSERT_EQ(found.size(), 2U);
    EXPECT_EQ(found[0]["title"], "晚上写的");
    // The diary holds just these two entries, so the two lists can be compared whole.
    EXPECT_EQ(found.dump(), OrderedJson::parse(app.call("get_entries").payload).dump());
}

TEST(ActivityArguments, BadArgumentsAndTheLockAreRefused) {
    TestApp app;
    ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    const std::string from = "invalid args `from` for command `get_activity`: ";
    const std::string to = "invalid args `to` for command `get_activity`: ";
    const std::string date = "invalid args `date` for command `get_on_this_day`: ";
    const std::string not_a_day = ", expected a real calendar date in the form YYYY-MM-DD";
    struct Case {
        const char* command;
        nlohmann::json args;
        std::string error;
    };
    // With both keys absent the error names `from`, so it is reported first. Days must exist in
    // the calendar (2023 has no 29 February) and match the form exactly, without padding or a
    // time. A reversed range is blamed on `from`, while equal ends are accepted, as the 2020-02-29
    // case above shows. The string of 100 nines is refused without being quoted in the message.
    const Case cases[] = {
        {"get_activity", nlohmann::json::object(),
         from + "command get_activity missing required key from"},
        {"get_activity",
         {{"from", "2024-01-01"}},
         to + "command get_activity missing required key to"},
        {"get_activity",
         {{"from", 20240101}, {"to", "2024-01-01"}},
         from + "invalid type: integer `20240101`, expected a string"},
        {"get_activity", range("2023-02-29", "2024-01-01"),
         from + R"(invalid value: string "2023-02-29")" + not_a_day},
        {"get_activity", range("2024-01-01", "2024-13-01"),
         to + R"(invalid value: string "2024-13-01")" + not_a_day},
        {"get_activity", range("2024-1-1", "2024-01-01"),
         from + R"(invalid value: string "2024-1-1")" + not_a_day},
        {"get_activity", range(" 2024-01-01", "2024-01-01"),
         from + R"(invalid value: string " 2024-01-01")" + not_a_day},
        {"get_activity", range("2024-01-01", "2024-01-01T00:00"),
         to + R"(invalid value: string "2024-01-01T00:00")" + not_a_day},
        {"get_activity", range("2024-01-02", "2024-01-01"),
         from +
             R"(invalid value: string "2024-01-02", expected a date no later than `to` (2024-01-01))"},
        {"get_activity", range(std::string(100, '9').c_str(), "2024-01-01"),
         from + "invalid value: string" + not_a_day},
        {"get_on_this_day", nlohmann::json::object(),
         date + "command get_on_this_day missing required key date"},
        {"get_on_this_day",
         {{"date", "2023-02-29"}},
         date + R"(invalid value: string "2023-02-29")" + not_a_day},
        {"get_on_this_day",
         {{"date", "2024-00-10"}},
         date + R"(invalid value: string "2024-00-10")" + not_a_day},
        {"get_on_this_day", {{"date", nullptr}}, date + "invalid type: null, expected a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + (" " + c.args.dump()));
        EXPECT_EQ(app.call(c.command, c.args), rejected(c.error));
    }

    ASSERT_EQ(app.call("lock"), resolved("null"));
    const Reply locked = app.call("get_entries");
    // The refusal of get_entries is the yardstick for the three commands below. This check is
    // needed because equality alone would also hold if all of them failed in some other way.
    ASSERT_EQ(locked.outcome, Reply::Outcome::Rejected);
    EXPECT_EQ(app.call("get_activity", range("2024-01-01", "2024-12-31")), locked);
    EXPECT_EQ(app.call("get_tag_stats"), locked);
    EXPECT_EQ(app.call("get_on_this_day", {{"date", "2024-12-31"}}), locked);
}

TEST(TagList, SplitsTrimsAndDropsEmptyAndRepeatedPieces) {
    struct Case {
        const char* tags;
        std::vector<std::string_view> found;
    };
    // Pieces keep the order of their first appearance. Comparison is exact, so "a" and "A" are two
    // tags, as are 中 文 and 中文; only the ASCII comma separates, so a full-width one stays inside
    // the tag.
    const Case cases[] = {
        {"", {}},
        {",, ,", {}},
        {"a,b,a", {"a", "b"}},
        {" a , a,A ", {"a", "A"}},
        {"\t\n\v\f\r生活\r\n", {"生活"}},
        // No-break, ideographic and en spaces and the byte order mark trim as trim() trims them;
        // a zero-width space is not white space there.
        {"\u00a0生活\u3000,\u2002工作\ufeff", {"生活", "工作"}},
        {"\u200b生活", {"\u200b生活"}},
        {"中 文,中文", {"中 文", "中文"}},
        {"，全角逗号", {"，全角逗号"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags);
        // Starts non-empty to show that distinct_tags replaces the contents of the vector instead
        // of appending; the "" case must leave it empty.
        std::vector<std::string_view> found{"left over"};
        distinct_tags(c.tags, found);
        EXPECT_EQ(found, c.found);
    }
}

}  // namespace
}  // namespace quillnest::testing
