/*
 * Checks the database layer from opening a file to reading entries back. Most tests start a
 * TestApp, plant or read rows with plain SQL, and compare them with what the program's own
 * connection or commands answer. Others hand over files that can't be opened as a diary and expect
 * a fixed error text. Two concern access to the connection: a write lock held by another
 * connection is waited for, while an exception thrown with the program's own lock held makes the
 * next attempt to take it end the process.
 */
#include "db/database.hpp"

#include "app/startup.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

namespace quillnest::testing {
namespace {

using ::testing::ElementsAre;

TEST(Database, FreshFileGetsSchemaAndReopeningChangesNothing) {
    TestApp app;
    const auto schema = app.rows("SELECT type, name FROM sqlite_master ORDER BY name");
    // Names come back sorted. The last one is an index SQLite makes by itself for the text primary
    // key of diary_entries; the program creates the others.
    EXPECT_EQ(schema, (std::vector<std::string>{"table|diary_entries", "index|idx_diary_date",
                                                "table|master_key", "table|settings",
                                                "index|sqlite_autoindex_diary_entries_1"}));
    // Write-ahead logging is recorded in the database file, so a later connection sees it too.
    EXPECT_EQ(app.rows("PRAGMA journal_mode"), std::vector<std::string>{"wal"});

    app.sql("INSERT INTO settings (id, auto_lock_minutes, default_mood) VALUES (1, 9, 'x')");
    const auto before = app.rows("SELECT sql FROM sqlite_master ORDER BY name");
    // Opening an existing file goes through the same start-up as a new one. It must not alter the
    // table definitions, nor put defaults over the stored settings row.
    app.restart();
    EXPECT_EQ(app.rows("SELECT sql FROM sqlite_master ORDER BY name"), before);
    EXPECT_EQ(app.rows("SELECT * FROM settings"), std::vector<std::string>{"1|9|x"});
}

TEST(Database, ForeignKeysAreOnForTheProgramsConnection) {
    TestApp app;
    // Foreign key enforcement belongs to a connection and not to the file, so it has to be asked
    // through the connection the program itself uses.
    auto connection = app.state().db.lock();
    auto pragma = connection.prepare("PRAGMA foreign_keys");
    ASSERT_TRUE(pragma.has_value());
    ASSERT_EQ(pragma->step(), true);
    EXPECT_EQ(pragma->column_int64(0), 1);
}

TEST(Database, ConstraintsRefuseBadRowsAndDefaultsFillOmittedColumns) {
    TestApp app;
    // One good row per table. The duplicate cases need something to collide with, and the two
    // short inserts leave columns out so the defaults can be read below.
    app.sql(
        "INSERT INTO master_key VALUES (1, 's', 'v', 'k');"
        "INSERT INTO diary_entries (id, title, date, created_at, updated_at)"
        "  VALUES ('e1', 't', '2024-01-01', 'c', 'u');"
        "INSERT INTO settings (id) VALUES (1);");
    // clang-format off
    const char* refused[] = {
        "INSERT INTO master_key VALUES (2, 's', 'v', 'k')",
        "INSERT INTO master_key VALUES (1, 's', 'v', 'k')",
        "UPDATE master_key SET salt = NULL",
        "INSERT INTO diary_entries (id, date, created_at, updated_at) VALUES ('e2', 'd', 'c', 'u')",
        "INSERT INTO diary_entries (id, title, created_at, updated_at) VALUES ('e2', 't', 'c', 'u')",
        "INSERT INTO diary_entries (id, title, date, updated_at) VALUES ('e2', 't', 'd', 'u')",
        "INSERT INTO diary_entries (id, title, date, created_at) VALUES ('e2', 't', 'd', 'c')",
        "INSERT INTO diary_entries (id, title, date, created_at, updated_at) VALUES ('e1', 't', 'd', 'c', 'u')",
        "INSERT INTO settings (id) VALUES (2)",
    };
    // clang-format on
    for (const char* statement : refused) {
        SCOPED_TRACE(statement);
        // The statements break one rule each: an id other than 1 or a second row in the single-row
        // tables, a null where a value is required, a required column left out, or an entry id
        // used twice.
        EXPECT_THROW(app.sql(statement), std::runtime_error);
    }
    // Values are joined with a bar, so the empty ends stand for empty content and empty tags, with
    // the default mood and weather between them.
    EXPECT_EQ(app.rows("SELECT content, mood, weather, tags FROM diary_entries"),
              std::vector<std::string>{"|😊|☀️|"});
    EXPECT_EQ(app.rows("SELECT * FROM settings"), std::vector<std::string>{"1|5|😊"});
}

TEST(Database, GetEntriesOrdersByDateThenCreationNewestFirst) {
    TestApp app;
    // An empty table gives an empty list, not an error.
    EXPECT_EQ(read_entries(app.state().db), std::vector<DiaryEntry>{});
    app.sql(
        "INSERT INTO diary_entries VALUES"
        " ('a', 'A', 'x', 'm', 'w', 't', '2024-03-01', '2024-03-01T08:00:00+00:00', 'u'),"
        " ('b', 'B', 'x', 'm', 'w', 't', '2024-03-02', '2024-03-01T07:00:00+00:00', 'u'),"
        " ('c', 'C', 'x', 'm', 'w', 't', '2024-03-01', '2024-03-01T09:00:00+00:00', 'u'),"
        " ('d', 'D', 'x', 'm', 'w', 't', '', '2024-03-05T09:00:00+00:00', 'u')");
    const auto entries = read_entries(app.state().db);
    ASSERT_TRUE(entries.has_value());
    std::vector<std::string> ids;
    for (const DiaryEntry& entry : *entries) {
        ids.push_back(entry.id);
    }
    // b comes first by date although it was created earliest. c and a share a date, so creation at
    // 09:00 goes before 08:00. d was created last, but its empty date sorts below every real one.
    EXPECT_THAT(ids, ElementsAre("b", "c", "a", "d"));
    // All nine fields differ in origin, so comparing the whole entry would reveal two columns read
    // in the wrong order.
    EXPECT_EQ(entries->front(), (DiaryEntry{"b", "B", "x", "m", "w", "t", "2024-03-02",
                                            "2024-03-01T07:00:00+00:00", "u"}));
}

// Numbers written to these TEXT columns are stored as text, so NULL and blobs are what another
// program can leave behind.
TEST(Database, AValueThatIsNotTextFailsTheWholeListing) {
    struct Case {
        const char* column;
        const char* value;
        const char* message;
    };
    // clang-format off
    const Case cases[] = {
        {"content",    "NULL",               "数据库错误: Invalid column type Null at index: 2, name: content"},
        {"mood",       "x''",                "数据库错误: Invalid column type Blob at index: 3, name: mood"},
        {"weather",    "NULL",               "数据库错误: Invalid column type Null at index: 4, name: weather"},
        {"tags",       "x'00ff'",            "数据库错误: Invalid column type Blob at index: 5, name: tags"},
        {"title",      "CAST(x'ff' AS TEXT)", "数据库错误: Conversion error from type Text at index: 1, name: title: invalid utf-8 sequence at byte 0"},
        {"id",         "NULL",               "数据库错误: Invalid column type Null at index: 0, name: id"},
        {"updated_at", "x'61'",              "数据库错误: Invalid column type Blob at index: 8, name: updated_at"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // A new database for each case, so that a bad value from one row of the table can't cause
        // the next one's error.
        TestApp app;
        // The good row has the later date and comes first in the listing. The failure at the
        // second row must discard it instead of returning a partial list.
        app.sql(
            "INSERT INTO diary_entries VALUES ('good', 't', 'c', 'm', 'w', '', '2024-01-02', 'c', "
            "'u'), ('bad', 't', 'c', 'm', 'w', '', '2024-01-01', 'c', 'u')");
        // CHECK constraints are switched off for the update, so the bad value can get into the
        // table as it might from another program.
        app.sql(("PRAGMA ignore_check_constraints = ON; UPDATE diary_entries SET " +
                 std::string(c.column) + " = " + c.value + " WHERE id = 'bad'")
                    .c_str());
        const auto entries = read_entries(app.state().db);
        ASSERT_FALSE(entries.has_value());
        // The message gives the column's position counted from 0 and its name. An empty blob is
        // still a blob, and text that isn't valid UTF-8 is reported with the offending byte.
        EXPECT_EQ(entries.error().display(), c.message);
    }
}

TEST(Database, OpeningFailsWhereTheFileCannotBeCreated) {
    TempDir dir;
    // SQLite creates a missing file but not a missing directory, so the open fails.
    const auto database = Database::open(dir.path() / "missing" / "quillnest.db");
    ASSERT_FALSE(database.has_value());
    EXPECT_EQ(database.error().display(), "数据库错误: unable to open database file");
}

TEST(DatabaseDeathTest, AnOperationThatEndsAbnormallyPoisonsTheLock) {
    TestApp app;
    try {
        auto connection = app.state().db.lock();
        // The exception leaves the block while the connection is held, so the guard is destroyed
        // during unwinding. That is what marks the lock as unusable, since the command may have
        // stopped halfway.
        throw std::runtime_error("fault halfway through a command");
    } catch (const std::runtime_error&) {
    }
    // The statement runs in a child process, which must die with this text on its error output;
    // the test process itself lives on.
    EXPECT_DEATH({ const auto connection = app.state().db.lock(); }, "数据库连接");
}

}  // namespace
}  // namespace quillnest::testing

namespace quillnest::testing {
namespace {

TEST(Database, AnotherProgramsBriefLockIsWaitedFor) {
    TestApp app;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(app.database_path().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write, so the
    // program's save is certain to meet it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(app.call("save_settings",
                       {{"settings", {{"auto_lock_minutes", 7}, {"default_mood", "x"}}}}),
              resolved("null"));
    // The save must have succeeded by waiting, not by slipping past the lock. The limit is below
    // the 300ms of the thread because the clock is read after the thread has started.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    // The thread still uses the connection for its COMMIT, so it must end before the connection is
    // closed.
    release.join();
    sqlite3_close(other);
}

TEST(Database, FilesThatAreNotThisDiaryAreRefusedAndLeftAsTheyWere) {
    struct Case {
        const char* name;
        // Writes the unsuitable file at the given path, before the program first sees it.
        std::function<void(const std::filesystem::path&)> make;
        const char* message;
    };
    // A healthy database whose table has the right name but other columns. Creating the missing
    // parts of the schema then fails on the date column.
    const auto other_program = [](const std::filesystem::path& path) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(
            db, "CREATE TABLE diary_entries (x INTEGER); INSERT INTO diary_entries VALUES (42);",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    const auto random_bytes = [](const std::filesystem::path& path) {
        std::ofstream file(path, std::ios::binary);
        for (int i = 0; i < 4096; ++i) {
            // The formula gives the same bytes on each run, from 0 to 250: 13 for i = 0, then 7932
            // % 251 = 151. They don't form a SQLite header.
            file.put(static_cast<char>((i * 7919 + 13) % 251));
        }
    };
    const auto truncated = [](const std::filesystem::path& path) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(
            db,
            "CREATE TABLE filler (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
            "FROM n WHERE i < 300) INSERT INTO filler SELECT printf('%.500c', 'x') FROM n;",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // About 150000 bytes of rows are cut in half. The header survives and still claims the
        // full size, so this file is reported as malformed and not as something other than a
        // database.
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    };
    // clang-format off
    const Case cases[] = {
        {"random bytes",             random_bytes,  "数据库初始化失败: Database(SqliteFailure { code: 26, message: \"file is not a database\" })"},
        {"a truncated database",     truncated,     "数据库初始化失败: Database(SqliteFailure { code: 11, message: \"database disk image is malformed\" })"},
        {"another program's tables", other_program, "数据库初始化失败: Database(SqliteFailure { code: 1, message: \"no such column: date\" })"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir.path() / "quillnest.db";
        c.make(path);
        // Opened through the program's start-up and not Database::open, so the message carries the
        // start-up prefix and the SQLite code.
        const auto state = open_app_state(dir.path(), {});
        ASSERT_FALSE(state.has_value());
        EXPECT_EQ(state.error().message, c.message);
    }
    TempDir dir;
    // The start-up failed after it had opened this file, so the other program's row is read back
    // to show that the attempt neither replaced nor emptied its table.
    other_program(dir.path() / "quillnest.db");
    ASSERT_FALSE(open_app_state(dir.path(), {}).has_value());
    sqlite3* db = nullptr;
    sqlite3_open((dir.path() / "quillnest.db").c_str(), &db);
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(db, "SELECT x FROM diary_entries", -1, &row, nullptr);
    ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(row, 0), 42);
    sqlite3_finalize(row);
    sqlite3_close(db);
}

}  // namespace
}  // namespace quillnest::testing
