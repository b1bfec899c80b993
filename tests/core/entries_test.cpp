/*
 * Drives the entry commands through TestApp as JSON requests and compares the replies, mostly by
 * listing the entries again afterwards. The Entries fixture sets the clock and the master password
 * before each test, so generated dates and timestamps can be compared as literal text. Later steps
 * move the clock to tell creation from update, or one creation from another. The Timestamps test
 * needs no app and calls the formatter directly.
 */
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace quillnest::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

class Entries : public ::testing::Test {
  protected:
    void SetUp() override {
        // The instant and the calendar day are set separately. Moving the instant later in a test
        // therefore leaves the default entry date at 2024-03-09 unless set_today is called too.
        // The 123456us part makes created_at print with six fraction digits.
        app.clock().set_now(std::chrono::sys_days{2024y / 3 / 9} + 8h + 15min + 30s + 123456us);
        app.clock().set_today(2024y / 3 / 9);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // the password in place.
        ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    }

    // Uses EXPECT because ASSERT macros return void and can't be used in a function that returns a
    // value. After a rejection the payload is still parsed, and text that isn't JSON throws, which
    // ends the test with a second failure.
    Json create(const Json& request) {
        const Reply reply = app.call("create_entry", {{"req", request}});
        EXPECT_EQ(reply.outcome, Reply::Outcome::Resolved) << reply.payload;
        return Json::parse(reply.payload);
    }

    Json list(const char* command = "get_entries", const Json& args = Json::object()) {
        const Reply reply = app.call(command, args);
        EXPECT_EQ(reply.outcome, Reply::Outcome::Resolved) << reply.payload;
        return Json::parse(reply.payload);
    }

    // Keeps the reply's order, so callers can check sorting and filtering by title alone.
    std::vector<std::string> titles(const Json& entries) {
        std::vector<std::string> result;
        for (const Json& entry : entries) {
            result.push_back(entry["title"]);
        }
        return result;
    }

    // GoogleTest builds a new fixture object for each test, so every test gets its own app and may
    // take list()[0] as the entry it has just created.
    TestApp app;
};

TEST_F(Entries, CreatingFillsDefaultsAndReturnsTheStoredEntryInRecordOrder) {
    const Reply reply =
        app.call("create_entry", {{"req", {{"title", "标题"}, {"content", "正文"}}}});
    ASSERT_EQ(reply.outcome, Reply::Outcome::Resolved);
    // Matches the raw payload because nlohmann::json sorts object keys when parsing, which would
    // hide the field order. In the id pattern, the third group must start with 4 (the UUID
    // version) and the fourth with 8, 9, a or b (the variant).
    const std::regex shape(
        R"(\{"id":"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}",)"
        R"("title":"标题","content":"正文","mood":"😊","weather":"☀️","tags":"",)"
        R"("date":"2024-03-09","created_at":"2024-03-09T08:15:30\.123456\+00:00",)"
        R"("updated_at":"2024-03-09T08:15:30\.123456\+00:00"\})");
    EXPECT_TRUE(std::regex_match(reply.payload, shape)) << reply.payload;
    EXPECT_EQ(Json::parse(reply.payload), list()[0]);
}

TEST_F(Entries, GivenValuesAreStoredExactlyEvenWhenEmptyOrOdd) {
    // An empty string counts as a given value, so no default replaces it. The date is kept as text
    // without a calendar check, and the unknown "extra" key is accepted.
    const Json entry = create({{"title", ""},
                               {"content", ""},
                               {"mood", ""},
                               {"weather", ""},
                               {"tags", ""},
                               {"date", "2024-2-30"},
                               {"extra", 1}});
    EXPECT_EQ(entry["mood"], "");
    EXPECT_EQ(entry["weather"], "");
    EXPECT_EQ(entry["date"], "2024-2-30");
    // For the optional fields, null acts like a missing key: mood, weather, tags and date all get
    // their defaults.
    const Json nulls = create({{"title", "t"},
                               {"content", "c"},
                               {"mood", nullptr},
                               {"weather", nullptr},
                               {"tags", nullptr},
                               {"date", nullptr}});
    EXPECT_EQ(nulls["mood"], "😊");
    EXPECT_EQ(nulls["weather"], "☀️");
    EXPECT_EQ(nulls["tags"], "");
    EXPECT_EQ(nulls["date"], "2024-03-09");
}

TEST_F(Entries, IdentifiersAreFreshVersionFourUuids) {
    std::set<std::string> ids;
    for (int i = 0; i < 200; ++i) {
        const std::string id = create({{"title", "t"}, {"content", "c"}})["id"];
        // Groups of 8 and 4 digits with their dashes fill positions 0 to 13, so 14 is the version
        // digit. Position 19 opens the fourth group and holds the variant digit.
        EXPECT_EQ(id[14], '4');
        EXPECT_THAT(std::string("89ab"), ::testing::HasSubstr(std::string(1, id[19])));
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 200U);
}

TEST_F(Entries, ListingIsByDateThenCreationNewestFirst) {
    // Sets the instant to the given minute after midnight, giving each entry its own creation
    // time.
    const auto at = [&](int minute) {
        app.clock().set_now(std::chrono::sys_days{2024y / 3 / 9} + std::chrono::minutes{minute});
    };
    // The insertion order differs from the expected order. 03-05 comes first by date, then the two
    // 03-01 entries are separated by creation, minute 3 before minute 1.
    at(1);
    create({{"title", "early same day"}, {"content", ""}, {"date", "2024-03-01"}});
    at(2);
    create({{"title", "newest date"}, {"content", ""}, {"date", "2024-03-05"}});
    at(3);
    create({{"title", "late same day"}, {"content", ""}, {"date", "2024-03-01"}});
    EXPECT_THAT(titles(list()),
                ::testing::ElementsAre("newest date", "late same day", "early same day"));
}

// An update replaces the whole record instead of merging. Omitted mood, weather and tags return to
// their defaults and lose the earlier "😢" and "a", while an omitted date becomes empty, not today
// as on creation.
TEST_F(Entries, UpdatingRewritesEverythingButIdAndCreationTime) {
    const Json entry = create({{"title", "t"}, {"content", "c"}, {"mood", "😢"}, {"tags", "a"}});
    // Exactly midnight has no fraction of a second, so updated_at is expected to end in
    // 00:00:00+00:00 with no decimal point.
    app.clock().set_now(std::chrono::sys_days{2024y / 3 / 10});
    EXPECT_EQ(app.call("update_entry",
                       {{"req", {{"id", entry["id"]}, {"title", "T2"}, {"content", "C2"}}}}),
              resolved("null"));
    Json updated = list()[0];
    EXPECT_EQ(updated["id"], entry["id"]);
    EXPECT_EQ(updated["title"], "T2");
    EXPECT_EQ(updated["content"], "C2");
    EXPECT_EQ(updated["mood"], "😊");
    EXPECT_EQ(updated["weather"], "☀️");
    EXPECT_EQ(updated["tags"], "");
    EXPECT_EQ(updated["date"], "");
    EXPECT_EQ(updated["created_at"], entry["created_at"]);
    EXPECT_EQ(updated["updated_at"], "2024-03-10T00:00:00+00:00");

    // The same values again still count as a change and move the timestamp.
    app.clock().set_now(std::chrono::sys_days{2024y / 3 / 11} + 1ms);
    EXPECT_EQ(app.call("update_entry",
                       {{"req", {{"id", entry["id"]}, {"title", "T2"}, {"content", "C2"}}}}),
              resolved("null"));
    EXPECT_EQ(list()[0]["updated_at"], "2024-03-11T00:00:00.001+00:00");
}

TEST_F(Entries, AnUndatedEntrySortsAfterDatedOnes) {
    // This entry starts with the newest date, so its move to last place can only come from the
    // update, which leaves out the date and so clears it.
    const Json entry = create({{"title", "was first"}, {"content", ""}, {"date", "2024-03-09"}});
    create({{"title", "older"}, {"content", ""}, {"date", "2020-01-01"}});
    ASSERT_EQ(app.call("update_entry",
                       {{"req", {{"id", entry["id"]}, {"title", "undated"}, {"content", ""}}}}),
              resolved("null"));
    EXPECT_THAT(titles(list()), ::testing::ElementsAre("older", "undated"));
}

TEST_F(Entries, MissingIdsFailOnUpdateAndAreFineOnDelete) {
    const Json entry = create({{"title", "keep"}, {"content", ""}});
    // Updating an unknown id is an error that repeats the id unchanged, non-ASCII characters
    // included. Deleting one succeeds and leaves the other entries alone.
    EXPECT_EQ(app.call("update_entry",
                       {{"req", {{"id", "no-such-id ✗"}, {"title", "x"}, {"content", "y"}}}}),
              rejected("未找到记录: no-such-id ✗"));
    EXPECT_EQ(app.call("delete_entry", {{"id", "no-such-id"}}), resolved("null"));
    EXPECT_EQ(list().size(), 1U);
    EXPECT_EQ(app.call("delete_entry", {{"id", entry["id"]}}), resolved("null"));
    EXPECT_EQ(list(), Json::array());
}

TEST_F(Entries, SearchMatchesTitleContentAndTagsWithLikeRules) {
    // The dates fix the listing order as the blank entry (03-04), "Morning Run", "读书", "o'clock",
    // and every expected list below follows it. The blank entry has no text in any searched field,
    // which separates "_", needing at least one character, from "%", which also matches nothing at
    // all.
    create({{"title", "Morning Run"},
            {"content", "跑步五公里"},
            {"tags", ""},
            {"date", "2024-03-03"}});
    create({{"title", "读书"},
            {"content", "100% 专注"},
            {"tags", "学习,reading"},
            {"date", "2024-03-02"}});
    create({{"title", "o'clock"},
            {"content", ""},
            {"tags", ""},
            {"mood", "run"},
            {"date", "2024-03-01"}});
    create({{"title", ""}, {"content", ""}, {"tags", ""}, {"date", "2024-03-04"}});
    struct Case {
        const char* keyword;
        std::vector<std::string> titles;
    };
    // clang-format off
    const Case cases[] = {
        {"run",   {"Morning Run"}},                      // ASCII letters match in either case; mood is not searched
        {"RUN",   {"Morning Run"}},
        {"五公",  {"Morning Run"}},                       // Chinese matches exactly
        {"READ",  {"读书"}},                              // tags are searched
        {"",      {"", "Morning Run", "读书", "o'clock"}}, // the empty keyword matches everything
        {"_",     {"Morning Run", "读书", "o'clock"}},    // "_" is one character of anything
        {"%",     {"", "Morning Run", "读书", "o'clock"}},
        {"0%",    {"读书"}},
        {"o'c",   {"o'clock"}},                           // a quote is bound, never spliced
        {"2024",  {}},                                    // dates are not searched
    };
    // clang-format on
    for (const Case& c : cases) {
        // Names the keyword in any failure, since all cases share one assertion.
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(titles(list("search_entries", {{"keyword", c.keyword}})), c.titles);
    }
}

TEST_F(Entries, ARowWithANullColumnFailsListingAndSearch) {
    // This valid entry contains the search keyword too, so the expected rejections show that one
    // unreadable row fails the whole reply instead of being left out.
    create({{"title", "fine"}, {"content", "x"}});
    // Written with plain SQL to get a NULL content into the table. The title 'x' matters: a NULL
    // content can't match LIKE, so the search reaches this row through its title.
    app.sql(
        "INSERT INTO diary_entries (id, title, content, date, created_at, updated_at) "
        "VALUES ('planted', 'x', NULL, '2024-01-01', 'c', 'u')");
    const char* text = "数据库错误: Invalid column type Null at index: 2, name: content";
    EXPECT_EQ(app.call("get_entries"), rejected(text));
    EXPECT_EQ(app.call("search_entries", {{"keyword", "x"}}), rejected(text));
    EXPECT_EQ(app.call("export_data"), rejected(text));
}

// The fraction is printed with 0, 3, 6 or 9 digits, the shortest group that loses nothing. 5000000
// ns is 5 ms and gives .005, 1000 ns needs six digits and gives .000001, and 1 ns needs all nine.
TEST(Timestamps, FractionDigitsFollowTheNanoseconds) {
    using std::chrono::nanoseconds;
    // The base has whole seconds only, so each case's fraction alone decides the digits. Adding
    // nanoseconds turns the sum into a nanosecond time point.
    const auto base = std::chrono::sys_days{2025y / 3 / 14} + 8h + 15min + 30s;
    struct Case {
        nanoseconds fraction;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {nanoseconds{0},         "2025-03-14T08:15:30+00:00"},
        {nanoseconds{123000000}, "2025-03-14T08:15:30.123+00:00"},
        {nanoseconds{5000000},   "2025-03-14T08:15:30.005+00:00"},
        {nanoseconds{123456000}, "2025-03-14T08:15:30.123456+00:00"},
        {nanoseconds{1000},      "2025-03-14T08:15:30.000001+00:00"},
        {nanoseconds{123456789}, "2025-03-14T08:15:30.123456789+00:00"},
        {nanoseconds{1},         "2025-03-14T08:15:30.000000001+00:00"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(rfc3339_utc(base + c.fraction), c.text);
    }
}

}  // namespace
}  // namespace quillnest::testing
