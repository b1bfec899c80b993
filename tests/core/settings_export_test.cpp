/*
 * Drives the settings, export and wipe commands by name through `TestApp::call` and compares the
 * replies with expected ones. Beside the commands, the tests use `sql` to plant rows or triggers
 * and `rows` to look at the tables, both on a second connection to the same file, so what is
 * stored is checked apart from what a reply says. Each test builds its own `TestApp`, which starts
 * locked on a new database. The wipe tests that need data share `fill_every_table`, whose password
 * setup must come before the entry is created.
 */
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;

// No password is set up here, so both settings commands have to work without a data key. The first
// read must also answer from defaults without writing them, which is why the empty table is
// checked right after it.
TEST(Settings, DefaultsUntilSavedAndValuesStoredAsGivenWhileLocked) {
    TestApp app;
    EXPECT_EQ(app.call("get_settings"), resolved(R"({"auto_lock_minutes":5,"default_mood":"😊"})"));
    EXPECT_TRUE(app.rows("SELECT * FROM settings").empty());
    // Zero and a negative number come back as given, so nothing is clamped on the way; 2147483647
    // is the largest i32. One app serves the whole loop, so each save after the first also
    // replaces an existing row.
    for (const int minutes : {15, 0, -3, 2147483647}) {
        SCOPED_TRACE(minutes);
        EXPECT_EQ(
            app.call("save_settings",
                     {{"settings", {{"auto_lock_minutes", minutes}, {"default_mood", "😢"}}}}),
            resolved("null"));
        // Parsing first makes this independent of key order and spacing, which the text comparison
        // of the defaults above does pin.
        EXPECT_EQ(Json::parse(app.call("get_settings").payload),
                  (Json{{"auto_lock_minutes", minutes}, {"default_mood", "😢"}}));
    }
}

// Most rows pair one unreadable column with one that is fine. Minutes of NULL beside a good mood
// must still give the default mood, so a bad row is dropped whole and never mixed with defaults.
// 2147483648 is one more than an i32 can hold, and x'ff' is a blob instead of text.
TEST(Settings, AnyUnreadableRowGivesBothDefaults) {
    // clang-format off
    const char* rows[] = {
        "INSERT INTO settings VALUES (1, NULL, '😢')",
        "INSERT INTO settings VALUES (1, 'ten', '😢')",
        "INSERT INTO settings VALUES (1, 2.5, '😢')",
        "INSERT INTO settings VALUES (1, 2147483648, '😢')",
        "INSERT INTO settings VALUES (1, 10, NULL)",
        "INSERT INTO settings VALUES (1, 10, x'ff')",
        "DROP TABLE settings",
    };
    // clang-format on
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        // A new database for each statement, since the planted row or the dropped table would
        // otherwise carry over into the next case.
        TestApp app;
        app.sql(row);
        // Even with the table gone the reply is resolved, so a caller never sees a database error
        // from reading settings.
        EXPECT_EQ(app.call("get_settings"),
                  resolved(R"({"auto_lock_minutes":5,"default_mood":"😊"})"));
    }
}

TEST(Settings, ABadSaveKeepsTheStoredRow) {
    TestApp app;
    ASSERT_EQ(app.call("save_settings",
                       {{"settings", {{"auto_lock_minutes", 7}, {"default_mood", "x"}}}}),
              resolved("null"));
    // The string "7" is not converted to a number, and the message names the whole `settings`
    // argument, not the field inside it.
    EXPECT_EQ(app.call("save_settings",
                       {{"settings", {{"auto_lock_minutes", "7"}, {"default_mood", "y"}}}}),
              rejected("invalid args `settings` for command `save_settings`: invalid type: string, "
                       "expected i32"));
    // 4294967296 is 2 to the power of 32; cut down to 32 bits it would turn into 0, a value the
    // first test shows to be storable, so the range has to be checked before narrowing.
    EXPECT_EQ(app.call("save_settings",
                       {{"settings", {{"auto_lock_minutes", 4294967296}, {"default_mood", "y"}}}}),
              rejected("invalid args `settings` for command `save_settings`: invalid value: "
                       "integer `4294967296`, expected i32"));
    // The columns are id, minutes and mood: the row from the first save, with neither "y" in it.
    EXPECT_EQ(app.rows("SELECT * FROM settings"), std::vector<std::string>{"1|7|x"});
}

TEST(Export, EmptyDiaryIsThreeLines) {
    TestApp app;
    ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    // `Json` is built from a string here, not parsed, so `dump` yields a quoted JSON string with
    // its newlines and quotes escaped. The payload is therefore a document inside a string.
    EXPECT_EQ(app.call("export_data"), resolved(Json("{\n  \"diary_entries\": []\n}").dump()));
}

TEST(Export, EntriesAreWrittenByteForByte) {
    TestApp app;
    ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    // Planted with SQL so that ids, dates and control characters are fixed. The values stand in
    // the order id, title, content, mood, weather, tags, date, created_at, updated_at; 'c' and 'u'
    // show that timestamps are copied without being parsed.
    app.sql(
        "INSERT INTO diary_entries VALUES"
        " ('id-1', '标题 \"引号\"', 'line 1' || char(10) || 'tab' || char(9) || 'back\\slash'"
        "   || char(8) || char(12) || char(13) || char(1) || char(31) || '/ 😊', '😢', '☀️',"
        "   'a,b', '2024-03-09', '2024-03-09T08:00:00+00:00', '2024-03-09T09:00:00+00:00'),"
        " ('id-2', 'older', '', '😊', '🌧️', '', '2024-03-08', 'c', 'u')");
    const Reply reply = app.call("export_data");
    ASSERT_EQ(reply.outcome, Reply::Outcome::Resolved);
    const std::string expected =
        "{\n"
        "  \"diary_entries\": [\n"
        "    {\n"
        "      \"content\": \"line 1\\ntab\\tback\\\\slash\\b\\f\\r\\u0001\\u001f/ 😊\",\n"
        "      \"created_at\": \"2024-03-09T08:00:00+00:00\",\n"
        "      \"date\": \"2024-03-09\",\n"
        "      \"id\": \"id-1\",\n"
        "      \"mood\": \"😢\",\n"
        "      \"tags\": \"a,b\",\n"
        "      \"title\": \"标题 \\\"引号\\\"\",\n"
        "      \"updated_at\": \"2024-03-09T09:00:00+00:00\",\n"
        "      \"weather\": \"☀️\"\n"
        "    },\n"
        "    {\n"
        "      \"content\": \"\",\n"
        "      \"created_at\": \"c\",\n"
        "      \"date\": \"2024-03-08\",\n"
        "      \"id\": \"id-2\",\n"
        "      \"mood\": \"😊\",\n"
        "      \"tags\": \"\",\n"
        "      \"title\": \"older\",\n"
        "      \"updated_at\": \"u\",\n"
        "      \"weather\": \"🌧️\"\n"
        "    }\n"
        "  ]\n"
        "}";
    // One parse takes off the outer string layer; what is left is the exported text itself,
    // compared without a second parse so that indentation and escapes count.
    EXPECT_EQ(Json::parse(reply.payload).get<std::string>(), expected);
}

// Unlocked, with one entry, a master key record and a settings row.
void fill_every_table(TestApp& app) {
    // The helper returns void because the ASSERT macros leave a function with a plain return.
    // Setup leaves the app unlocked for the entry that follows.
    ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    ASSERT_EQ(app.call("create_entry", {{"req", {{"title", "t"}, {"content", "c"}}}}).outcome,
              Reply::Outcome::Resolved);
    ASSERT_EQ(app.call("save_settings",
                       {{"settings", {{"auto_lock_minutes", 9}, {"default_mood", "x"}}}}),
              resolved("null"));
}

TEST(Wipe, WhileLockedNothingIsDeleted) {
    TestApp app;
    fill_every_table(app);
    ASSERT_EQ(app.call("lock"), resolved("null"));
    EXPECT_EQ(app.call("wipe_all_data"), rejected("应用已锁定"));
    // In SQL `||` joins text, so the three counts form one column: "111" means one row in each
    // table, and an emptied diary would give "011".
    EXPECT_EQ(app.rows("SELECT (SELECT COUNT(*) FROM diary_entries) || (SELECT COUNT(*) FROM "
                       "master_key) || (SELECT COUNT(*) FROM settings)"),
              std::vector<std::string>{"111"});
}

TEST(Wipe, ErasesEverythingLocksAndAllowsANewPassword) {
    TestApp app;
    fill_every_table(app);
    EXPECT_EQ(app.call("wipe_all_data"), resolved("null"));
    EXPECT_EQ(app.call("is_unlocked"), resolved("false"));
    EXPECT_EQ(app.call("check_has_master_password"), resolved("false"));
    EXPECT_EQ(app.call("get_settings"), resolved(R"({"auto_lock_minutes":5,"default_mood":"😊"})"));
    // The old password is answered as not set instead of wrong, because the record it would be
    // checked against is gone.
    EXPECT_EQ(app.call("unlock", {{"password", "pw"}}), rejected("主密码未设置"));
    EXPECT_EQ(app.call("get_entries"), rejected("应用已锁定"));
    // The wipe removes rows and leaves the three tables in place, so the same running state can be
    // set up again without a restart.
    EXPECT_EQ(app.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              (std::vector<std::string>{"diary_entries", "master_key", "settings"}));
    // The app is locked at this point; setup is accepted because no record exists, whereas with a
    // record it would be rejected until unlocked.
    EXPECT_EQ(app.call("setup_master_password", {{"password", "new"}}), resolved("null"));
    EXPECT_EQ(app.call("get_entries"), resolved("[]"));
}

TEST(Wipe, AFailingDeletionStopsTheBatchAndKeepsTheLockState) {
    TestApp app;
    ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    // RAISE(ABORT) makes the deletion from `master_key` fail with the text 'kept', which then
    // appears after the database error prefix in the reply.
    app.sql(
        "CREATE TRIGGER keep_record BEFORE DELETE ON master_key BEGIN SELECT RAISE(ABORT, "
        "'kept'); END");
    EXPECT_EQ(app.call("wipe_all_data"), rejected("数据库错误: kept"));
    // The data key must stay in memory until the deletion has succeeded; dropping it first would
    // lock a diary whose record is still there.
    EXPECT_EQ(app.call("is_unlocked"), resolved("true"));
    EXPECT_EQ(app.call("check_has_master_password"), resolved("true"));
}

}  // namespace
}  // namespace quillnest::testing
