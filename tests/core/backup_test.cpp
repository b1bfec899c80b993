// Backups beside the diary: their names, the list, manual and daily backups with rotation,
// restoring one (which may bring back another master password), and what is refused.

#include "models/backup_name.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quillnest::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Names expected in the tests come from this moment: 2026-12-16 09:28:45 UTC is written as
// 20261216-092845, and a test that has advanced the clock by two hours expects 112845.
constexpr std::chrono::sys_seconds start =
    std::chrono::sys_days{2026y / 12 / 16} + 9h + 28min + 45s;

// A database file written by some other program.
void make_database(const std::filesystem::path& path, const char* statements) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open(path.c_str(), &raw);
    // sqlite3_open can hand back a connection even when it fails, so ownership is taken before the
    // assertion, which returns early. A null handle is no problem, since unique_ptr doesn't run
    // its deleter on null.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> connection(raw, &sqlite3_close);
    ASSERT_EQ(opened, SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(connection.get(), statements, nullptr, nullptr, nullptr), SQLITE_OK);
}

// Every row of every table of a diary file.
std::vector<std::string> whole_diary(const std::filesystem::path& path) {
    // Entries are sorted by id so that two files with the same rows give equal vectors, whatever
    // order the rows were stored in. The other two tables refuse a second row, so they need no
    // order.
    std::vector<std::string> all = file_rows(path, "SELECT * FROM diary_entries ORDER BY id");
    for (const char* query : {"SELECT * FROM master_key", "SELECT * FROM settings"}) {
        for (std::string& row : file_rows(path, query)) {
            all.push_back(std::move(row));
        }
    }
    return all;
}

// The mask keeps the nine permission bits with setuid, setgid and sticky, and drops the file type.
// If stat fails the result is 0, which can't pass for the 0600 or 0700 the tests expect.
unsigned permission_bits(const std::filesystem::path& path) {
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0) {
        return 0;
    }
    return status.st_mode & 07777U;
}

// GoogleTest builds a new fixture for each test, so each one begins with its own diary: unlocked,
// password "pw", two entries, and the clock a quarter of a second past start.
class Backups : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fraction of a second on the clock: names carry whole seconds only.
        app.clock().set_now(start + 250ms);
        // Today is set apart from the current time, and advance() calls only set_now, so a test
        // that moves the clock doesn't set this date again.
        app.clock().set_today(2026y / 12 / 16);
        // Setting the password also leaves the diary unlocked, so the two entries can be added
        // without an unlock. No automatic backup exists yet when a test begins.
        ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
        add_entry("第一篇");
        add_entry("第二篇");
    }

    // It returns void because ASSERT macros need that. A failed assertion leaves only this helper,
    // so the calling test is marked as failed but runs on.
    void add_entry(const std::string& title, const std::string& content = "正文") {
        const Reply reply =
            app.call("create_entry", {{"req", {{"title", title}, {"content", content}}}});
        ASSERT_EQ(reply.outcome, Reply::Outcome::Resolved) << reply.payload;
    }

    // The folder sits beside the database file and doesn't exist until something writes a backup.
    // Tests that plant files therefore make a backup first.
    [[nodiscard]] std::filesystem::path folder() const {
        return app.database_path().parent_path() / "backups";
    }

    // Parses the reply of a command that should succeed. A rejection is recorded as a failure and
    // gives null; reading a string out of that null then throws, which also fails the test.
    Json answer(std::string_view command, const Json& args = Json::object()) {
        const Reply reply = app.call(command, args);
        EXPECT_EQ(reply.outcome, Reply::Outcome::Resolved) << command << ": " << reply.payload;
        return reply.outcome == Reply::Outcome::Resolved ? Json::parse(reply.payload) : Json();
    }

    // Keeps the order in which list_backups answered, so tests can compare it directly with the
    // expected order. An empty kind lets every backup through.
    std::vector<std::string> listed(std::string_view kind = "") {
        std::vector<std::string> names;
        for (const Json& backup : answer("list_backups")) {
            if (kind.empty() || backup["kind"] == kind) {
                names.push_back(backup["name"]);
            }
        }
        return names;
    }

    // Every name in the folder, backups or not.
    [[nodiscard]] std::set<std::string> files() const {
        std::set<std::string> names;
        std::error_code ignored;
        // With an error_code, a missing folder gives an iterator already at its end and so an
        // empty set, where the plain constructor would throw. Hidden files, links and directories
        // are included, which lets tests notice leftovers.
        for (const auto& entry : std::filesystem::directory_iterator(folder(), ignored)) {
            names.insert(entry.path().filename());
        }
        return names;
    }

    // The whole diary, every table, as another program reads it.
    std::vector<std::string> diary() { return whole_diary(app.database_path()); }

    // Taking nanoseconds lets callers pass hours, minutes or seconds without a cast. The 250ms
    // fraction set in SetUp stays on the clock.
    void advance(std::chrono::nanoseconds by) { app.clock().set_now(app.clock().now() + by); }

    // A lock and an unlock, as a person coming back later, and the daily backup it may start.
    void come_back(const char* password = "pw") {
        ASSERT_EQ(app.call("lock"), resolved("null"));
        ASSERT_EQ(app.call("unlock", {{"password", password}}), resolved("null"));
        // The reply to unlock doesn't mean that the backup has finished. Without this wait a test
        // could look into the folder while the file is still missing or half written.
        app.state().daily_backup.wait();
    }

    // Holds the program under test with its database and clock. Being a member, it is replaced
    // along with the fixture, so no backup carries over from one test to the next.
    TestApp app;
};

// Most refused rows differ from an accepted name in one detail. The date must exist: 20240229
// passes as a leap day, 20230229 does not. A sequence runs from 2 to 9999 without sign or leading
// zero, because the first backup of a second has no number. Case, stray spaces and path parts also
// count.
TEST(BackupName, OnlyTheFormTheProgramWritesIsABackup) {
    struct Case {
        const char* name;
        bool backup;
    };
    // clang-format off
    const Case cases[] = {
        {"quillnest-20261216-092845-manual.db",          true},
        {"quillnest-20261216-092845-auto.db",            true},
        {"quillnest-20261216-092845-before_restore.db",  true},
        {"quillnest-20261216-092845-manual-2.db",        true},
        {"quillnest-20261216-092845-auto-10.db",         true},
        {"quillnest-20240229-235959-auto.db",            true},
        {"quillnest-20261216-092845-manual-9999.db",     true},
        {"quillnest-20261216-092845-manual-1.db",        false},
        {"quillnest-20261216-092845-manual-02.db",       false},
        {"quillnest-20261216-092845-manual-0.db",        false},
        {"quillnest-20261216-092845-manual--2.db",       false},
        {"quillnest-20261216-092845-manual-+2.db",       false},
        {"quillnest-20261216-092845-manual-2x.db",       false},
        {"quillnest-20261216-092845-manual-.db",         false},
        {"quillnest-20261216-092845-manual-99999.db",    false},
        {"quillnest-20230229-120000-auto.db",            false},
        {"quillnest-20261301-120000-auto.db",            false},
        {"quillnest-20261200-120000-auto.db",            false},
        {"quillnest-20261232-120000-auto.db",            false},
        {"quillnest-20261216-240000-auto.db",            false},
        {"quillnest-20261216-126000-auto.db",            false},
        {"quillnest-20261216-120060-auto.db",            false},
        {"quillnest--0261216-120000-auto.db",            false},
        {"quillnest-2026121-6120000-auto.db",            false},
        {"quillnest-20261216_092845-auto.db",            false},
        {"quillnest-20261216-092845.db",                 false},
        {"quillnest-20261216-092845-.db",                false},
        {"quillnest-20261216-092845-weekly.db",          false},
        {"quillnest-20261216-092845-AUTO.db",            false},
        {"quillnest-20261216-092845-autox.db",           false},
        {"quillnest-20261216-092845-manual.DB",          false},
        {"quillnest-20261216-092845-manual.db.tmp",      false},
        {"quillnest-20261216-092845-manual.db-wal",      false},
        {"quillnest-20261216-092845-manual.db ",         false},
        {" quillnest-20261216-092845-manual.db",         false},
        {"Quillnest-20261216-092845-manual.db",          false},
        {"quillnest.db",                                 false},
        {"",                                             false},
        {"../quillnest-20261216-092845-manual.db",       false},
        {"backups/quillnest-20261216-092845-manual.db",  false},
        {"quillnest-20261216-092845-manual.db/",         false},
        {"/quillnest-20261216-092845-manual.db",         false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The trace puts the name into the failure message, since a loop over a table would
        // otherwise not tell which row failed.
        SCOPED_TRACE(c.name);
        const auto parsed = BackupName::parse(c.name);
        ASSERT_EQ(parsed.has_value(), c.backup);
        if (parsed) {
            // Writing a parsed name out again must give the same text. Each backup thus has a
            // single spelling, and a variant such as -02 can't stand for the same record as -2.
            EXPECT_EQ(parsed->text(), c.name);
        }
    }
    const auto parsed = BackupName::parse("quillnest-20261216-092845-before_restore-3.db");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->created, start);
    EXPECT_EQ(parsed->kind, BackupKind::BeforeRestore);
    // The number is read as a value of its own, apart from the kind, even though before_restore
    // also contains a separator. A name without a number has sequence 1, as the rotation test
    // builds it.
    EXPECT_EQ(parsed->sequence, 3);
}

TEST_F(Backups, TheListIsNewestFirstWithSequencesInNumberOrderAndSkipsOtherFiles) {
    const std::string good = answer("create_backup")["name"];
    const std::string bytes = read_bytes(folder() / good);
    // The real backup serves only as a source of bytes. Once it is removed, the list depends on
    // the planted files alone, and each readable one holds the two entries from SetUp.
    std::filesystem::remove(folder() / good);
    // Planted in an order that is neither the expected one nor the order of the names as text.
    // clang-format off
    const char* planted[] = {
        "quillnest-20261216-000000-auto-2.db",
        "quillnest-20250101-000000-before_restore.db",
        "quillnest-20261216-000000-auto-10.db",
        "quillnest-20261215-235959-manual.db",
        "quillnest-20261216-000000-auto.db",
        "quillnest-20261216-000000-auto-9.db",
        "quillnest-20261216-000000-auto-1.db",
        "quillnest-20261216-000000-auto-09.db",
        "quillnest-20261216-000000-weekly.db",
        "notes.txt",
    };
    // clang-format on
    for (const char* name : planted) {
        // Every planted file gets the same valid content, so whether it is listed depends on its
        // name. The names with -1, -09 and weekly, and notes.txt, must not appear.
        write_bytes(folder() / name, bytes);
    }
    // This directory and the link after it carry well-formed names with later dates than all the
    // other files. If either were taken for a backup, it would stand at the head of the list.
    std::filesystem::create_directory(folder() / "quillnest-20261217-000000-manual.db");
    std::filesystem::create_symlink(folder() / "notes.txt",
                                    folder() / "quillnest-20261218-000000-manual.db");
    // A well-formed name over unreadable content is still listed, with its size, but its number of
    // entries is null.
    write_bytes(folder() / "quillnest-20261215-120000-manual.db", random_bytes(5000, 1));

    const Json list = answer("list_backups");
    std::vector<std::string> names;
    for (const Json& backup : list) {
        names.push_back(backup["name"]);
    }
    // Time decides first, then the sequence as a number: 10, 9, 2, and last the name without a
    // number, which counts as 1. Sorted as text, auto-10 would fall next to auto-2 and on the
    // wrong side of auto-9.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "quillnest-20261216-000000-auto-10.db",
                         "quillnest-20261216-000000-auto-9.db",
                         "quillnest-20261216-000000-auto-2.db",
                         "quillnest-20261216-000000-auto.db",
                         "quillnest-20261215-235959-manual.db",
                         "quillnest-20261215-120000-manual.db",
                         "quillnest-20250101-000000-before_restore.db",
                     }));
    for (const Json& backup : list) {
        SCOPED_TRACE(backup.dump());
        const std::string name = backup["name"];
        EXPECT_EQ(backup["size_bytes"], std::filesystem::file_size(folder() / name));
        const bool unreadable = name == "quillnest-20261215-120000-manual.db";
        // A default Json is null, the answer for a file whose entries can't be counted. Zero would
        // wrongly describe it as an empty diary.
        EXPECT_EQ(backup["entries"], unreadable ? Json() : Json(2));
    }
    // Index 6 is the oldest of the seven. Its created_at comes from the name, as the file itself
    // was written during this test and not in 2025.
    EXPECT_EQ(list[6], (Json{{"name", "quillnest-20250101-000000-before_restore.db"},
                             {"created_at", "2025-01-01T00:00:00+00:00"},
                             {"size_bytes", bytes.size()},
                             {"entries", 2},
                             {"kind", "before_restore"}}));
}

TEST_F(Backups, CreateAnswersTheRecordOfAPrivateCompleteCopy) {
    // Before the first backup the folder doesn't exist, and the answer is an empty list instead of
    // an error.
    EXPECT_EQ(app.call("list_backups"), resolved("[]"));
    // Written just before the backup, so that it may still be in the write-ahead log only.
    add_entry("刚写的");
    const Reply reply = app.call("create_backup");
    ASSERT_EQ(reply.outcome, Reply::Outcome::Resolved) << reply.payload;
    const std::string name = "quillnest-20261216-092845-manual.db";
    const auto path = folder() / name;
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    // The reply is compared as text, not as parsed JSON, so the order of the fields and the +00:00
    // ending are fixed too. The count is 3: two entries from SetUp and the one just added.
    EXPECT_EQ(reply.payload, R"({"name":")" + name +
                                 R"(","created_at":"2026-12-16T09:28:45+00:00","size_bytes":)" +
                                 std::to_string(std::filesystem::file_size(path)) +
                                 R"(,"entries":3,"kind":"manual"})");
    // A copy holds the same private data as the diary, so only the owner may read or write it, and
    // only the owner may enter the folder.
    EXPECT_EQ(permission_bits(path), 0600U);
    EXPECT_EQ(permission_bits(folder()), 0700U);
    // The folder holds the finished backup and nothing else, so no temporary, -wal or -shm file
    // was left beside it.
    EXPECT_EQ(files(), std::set<std::string>{name});
    for (const char* query : {"SELECT * FROM diary_entries ORDER BY id", "SELECT * FROM master_key",
                              "SELECT * FROM settings"}) {
        SCOPED_TRACE(query);
        // The left side reads the backup file on its own, the right side the diary. Equality here
        // shows that the entry written just before the backup was not lost.
        EXPECT_EQ(file_rows(path, query), app.rows(query));
    }
    EXPECT_EQ(file_rows(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    // The list works out its record from the file, and it must agree with what create_backup
    // answered.
    EXPECT_EQ(answer("list_backups"), Json::array({Json::parse(reply.payload)}));
}

TEST_F(Backups, BackupsOfOneKindInOneSecondAreNumberedAndNoneIsOverwritten) {
    std::vector<std::string> made;
    for (int i = 0; i < 3; ++i) {
        // The clock stands still, so all three backups want the same name. The entry added before
        // each one makes their contents differ: they hold 3, 4 and 5 entries, which would expose
        // an overwritten file.
        add_entry("第" + std::to_string(i) + "次之前");
        made.push_back(answer("create_backup")["name"]);
    }
    EXPECT_EQ(made, (std::vector<std::string>{"quillnest-20261216-092845-manual.db",
                                              "quillnest-20261216-092845-manual-2.db",
                                              "quillnest-20261216-092845-manual-3.db"}));
    // Within one second the highest number is the newest, so index 0 is manual-3 with 5 entries
    // and index 2 is the file without a number, with 3.
    const Json list = answer("list_backups");
    ASSERT_EQ(list.size(), 3U);
    // Each file kept what the diary held when it was written.
    EXPECT_EQ(list[0]["entries"], 5);
    EXPECT_EQ(list[1]["entries"], 4);
    EXPECT_EQ(list[2]["entries"], 3);
    advance(1s);
    // Numbering belongs to a single second: at 09:28:46 the name is free again and carries no
    // number.
    EXPECT_EQ(answer("create_backup")["name"], "quillnest-20261216-092846-manual.db");
    EXPECT_EQ(listed().front(), "quillnest-20261216-092846-manual.db");
}

TEST_F(Backups, ABackupClearsAwayOnlyTheTemporaryFilesOfProcessesThatHaveEnded) {
    const std::string first = answer("create_backup")["name"];
    // No process has this number: the kernel's largest is far below it.
    const std::string dead = ".quillnest-backup-2147483647-00112233aabbccdd.tmp";
    // This process is still running, so a file with its number could belong to a backup in
    // progress and has to stay.
    const std::string mine = ".quillnest-backup-" + std::to_string(getpid()) + "-0011.tmp";
    // clang-format off
    const std::set<std::string> kept = {
        mine,
        ".quillnest-backup-1-0011.tmp",
        ".quillnest-backup-x-0011.tmp",
        ".quillnest-backup-2147483647.tmp",
        "2147483647.tmp",
    };
    // clang-format on
    write_bytes(folder() / dead, "half a backup");
    for (const std::string& name : kept) {
        // Process 1 runs as long as the system does. The other kept names don't fit the pattern:
        // no number, nothing after the number, or no prefix. None of them may be removed on a
        // guess.
        write_bytes(folder() / name, "not ours to remove");
    }
    // The second backup does the clearing. It falls in the same second as the first, so it gets a
    // name of its own and both are expected.
    const std::string second = answer("create_backup")["name"];
    std::set<std::string> expected = kept;
    expected.insert(first);
    expected.insert(second);
    // Comparing the whole folder checks both directions at once: the dead process's file is gone
    // and nothing else is.
    EXPECT_EQ(files(), expected);
}

TEST_F(Backups, TheDailyBackupFollowsAnUnlockOnlyWhenTheNewestAutomaticOneIsOverADayOld) {
    ASSERT_EQ(app.call("lock"), resolved("null"));
    // A wrong password must not start a backup. The check after the wait finds that not even the
    // folder was made.
    EXPECT_EQ(app.call("unlock", {{"password", "wrong"}}), rejected("主密码错误"));
    app.state().daily_backup.wait();
    EXPECT_FALSE(std::filesystem::exists(folder()));

    // A manual backup is not the daily one.
    ASSERT_EQ(app.call("unlock", {{"password", "pw"}}), resolved("null"));
    app.state().daily_backup.wait();
    ASSERT_EQ(answer("create_backup")["kind"], "manual");
    // By now there have been two good unlocks in the same second with a manual backup between
    // them. Exactly one automatic backup may exist, without a numbered second one.
    come_back();
    const std::string first = "quillnest-20261216-092845-auto.db";
    EXPECT_EQ(listed("auto"), std::vector<std::string>{first});
    EXPECT_EQ(answer("list_backups")[0]["entries"], 2);

    struct Case {
        // Measured from start, not from the previous case, so the rows don't add up.
        std::chrono::seconds since_first;
        // The automatic backups expected after this case's unlock, newest first. Files stay from
        // case to case, so later rows include earlier results.
        std::vector<std::string> autos;
    };
    // clang-format off
    const Case cases[] = {
        {1h,        {first}},
        {23h,       {first}},
        {24h,       {first}},
        {24h + 1s,  {"quillnest-20261217-092846-auto.db", first}},
        {30h,       {"quillnest-20261217-092846-auto.db", first}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.since_first.count());
        // At 24h the clock reads 250ms more than a day past the time in the first name, yet no
        // backup is due: age counts in whole seconds. One second later, at 09:28:46, it is due. At
        // 30h the newest is that second one, not quite six hours old, so nothing is added.
        app.clock().set_now(start + c.since_first + 250ms);
        come_back();
        EXPECT_EQ(listed("auto"), c.autos);
    }
}

TEST_F(Backups, RotationKeepsTheNewestSevenAutomaticBackupsAndEveryOtherFile) {
    const std::string first_manual = answer("create_backup")["name"];
    write_bytes(folder() / "notes.txt", "mine");
    // Older than every real backup, but -1 is not a form the program writes. Rotation must neither
    // count it among the seven nor delete it.
    write_bytes(folder() / "quillnest-20200101-000000-auto-1.db", "not a backup's name");
    std::vector<std::string> autos;
    for (int day = 1; day <= 10; ++day) {
        SCOPED_TRACE(day);
        // The extra minute puts each unlock more than a day after the previous automatic backup,
        // so every round makes one.
        advance(24h + 1min);
        // The first day goes through a restore instead of come_back(), which also leaves one
        // before_restore file for rotation to spare.
        if (day == 1) {
            // A restore locks; the unlock after it is the day's unlock.
            ASSERT_EQ(app.call("restore_backup", {{"name", first_manual}}), resolved("null"));
            ASSERT_EQ(app.call("unlock", {{"password", "pw"}}), resolved("null"));
            app.state().daily_backup.wait();
        } else {
            come_back();
        }
        add_entry("第" + std::to_string(day) + "天");
        ASSERT_EQ(answer("create_backup")["kind"], "manual");
        // The expected names are built with the newest in front, like the list. The clock is
        // rounded down because names have no fraction, and sequence 1 is written without a number.
        autos.insert(
            autos.begin(),
            BackupName{.created = std::chrono::floor<std::chrono::seconds>(app.clock().now()),
                       .kind = BackupKind::Auto,
                       .sequence = 1}
                .text());
        // The count grows with the days up to seven and then stays: on day 8 the list still has 7,
        // so the oldest was removed in the same round that added the new one.
        EXPECT_EQ(listed("auto").size(), std::min<std::size_t>(autos.size(), 7));
    }
    // Ten names were collected, newest first, so cutting to seven drops those of days 1 to 3.
    autos.resize(7);
    EXPECT_EQ(listed("auto"), autos);
    EXPECT_EQ(listed("manual").size(), 11U);
    EXPECT_EQ(listed("before_restore").size(), 1U);
    EXPECT_TRUE(files().contains("notes.txt"));
    EXPECT_TRUE(files().contains("quillnest-20200101-000000-auto-1.db"));
    // Seven automatic, eleven manual (one before the loop and ten in it), one from the restore,
    // and the two files that are not backups make 21.
    EXPECT_EQ(files().size(), 7U + 11U + 1U + 2U);
}

TEST_F(Backups, RestoreBringsBackTheWholeDiaryWithItsOwnPasswordAndKeepsTheOneItReplaced) {
    // Values other than the defaults, so that settings brought back by the restore can't be
    // confused with freshly created ones.
    ASSERT_EQ(app.call("save_settings",
                       {{"settings", {{"auto_lock_minutes", 9}, {"default_mood", "😢"}}}}),
              resolved("null"));
    const std::string backup = answer("create_backup")["name"];
    // The entries are also kept as the program answers them, so the restored diary is checked
    // through its commands as well as by its stored rows.
    const Json backup_entries = answer("get_entries");

    // After the backup: a new master password, an entry gone, another added, other settings.
    advance(1h);
    // On an unlocked diary this command replaces the existing password. From here on the backup
    // and the diary open with different ones.
    ASSERT_EQ(app.call("setup_master_password", {{"password", "新密码"}}), resolved("null"));
    ASSERT_EQ(app.call("delete_entry", {{"id", backup_entries[0]["id"]}}), resolved("null"));
    add_entry("备份之后");
    ASSERT_EQ(app.call("save_settings",
                       {{"settings", {{"auto_lock_minutes", 1}, {"default_mood", "😊"}}}}),
              resolved("null"));
    // This is the state the restore is about to replace, taken before the call so it can be
    // compared with the safety copy later.
    const std::vector<std::string> replaced = diary();
    const Json replaced_entries = answer("get_entries");

    advance(1h);
    EXPECT_EQ(app.call("restore_backup", {{"name", backup}}), resolved("null"));
    // The comparison covers master_key and settings too, so a restore that brought back just the
    // entries would fail here.
    EXPECT_EQ(diary(), whole_diary(folder() / backup));
    // A restore has to lock, because the diary now in place may belong to another password than
    // the one last entered.
    EXPECT_EQ(app.call("is_unlocked"), resolved("false"));
    EXPECT_EQ(app.call("get_entries"), rejected("应用已锁定"));
    // The password in use a moment ago no longer opens the diary, since the backup brought its own
    // master_key row.
    EXPECT_EQ(app.call("unlock", {{"password", "新密码"}}), rejected("主密码错误"));
    ASSERT_EQ(app.call("unlock", {{"password", "pw"}}), resolved("null"));
    app.state().daily_backup.wait();
    EXPECT_EQ(answer("get_entries"), backup_entries);
    EXPECT_EQ(app.call("get_settings"), resolved(R"({"auto_lock_minutes":9,"default_mood":"😢"})"));

    const std::vector<std::string> kept = listed("before_restore");
    // Two advances of one hour from 09:28:45 give 112845: the copy is named after the time of the
    // restore, not of the backup that was restored.
    ASSERT_EQ(kept, std::vector<std::string>{"quillnest-20261216-112845-before_restore.db"});
    EXPECT_EQ(whole_diary(folder() / kept[0]), replaced);
    // Restoring copies from the backup and doesn't use it up, so the same one can be restored
    // again.
    EXPECT_TRUE(files().contains(backup));

    // The replacement is in the file itself, not only in this run's connection.
    app.restart();
    EXPECT_EQ(app.rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(app.call("unlock", {{"password", "新密码"}}), rejected("主密码错误"));
    ASSERT_EQ(app.call("unlock", {{"password", "pw"}}), resolved("null"));
    app.state().daily_backup.wait();
    EXPECT_EQ(answer("get_entries"), backup_entries);

    // And the diary it replaced can be brought back the same way.
    ASSERT_EQ(app.call("restore_backup", {{"name", kept[0]}}), resolved("null"));
    ASSERT_EQ(app.call("unlock", {{"password", "新密码"}}), resolved("null"));
    app.state().daily_backup.wait();
    EXPECT_EQ(answer("get_entries"), replaced_entries);
}

// Backups kept on another disk: the folder links to another file system, where the diary cannot
// get a second name, so the safety copy before a restore is a copy.
TEST_F(Backups, RestoreWorksWithTheBackupsOnAnotherFileSystem) {
    // On Linux this is usually a memory file system, and so a different device from the one that
    // holds the temporary files.
    const std::filesystem::path other_disk = "/dev/shm";
    struct stat here{};
    struct stat there{};
    // Two paths are on the same file system when their st_dev values match. In that case, or if
    // either can't be examined, the test would prove nothing about copying across systems and is
    // skipped.
    if (::stat(app.database_path().c_str(), &here) != 0 ||
        ::stat(other_disk.c_str(), &there) != 0 || here.st_dev == there.st_dev) {
        GTEST_SKIP() << "no second file system to keep backups on";
    }
    const TempDir elsewhere(other_disk);
    std::filesystem::remove_all(folder());
    // The program still uses the same folder path, but everything written there now lands on the
    // other file system.
    std::filesystem::create_directory_symlink(elsewhere.path(), folder());

    const std::string backup = answer("create_backup")["name"];
    const std::vector<std::string> backed_up = diary();
    add_entry("备份之后");
    const std::vector<std::string> replaced = diary();
    // Moves the restore into a later second than the backup it restores.
    advance(1s);
    ASSERT_EQ(app.call("restore_backup", {{"name", backup}}), resolved("null"));
    EXPECT_EQ(diary(), backed_up);
    ASSERT_EQ(app.call("unlock", {{"password", "pw"}}), resolved("null"));
    app.state().daily_backup.wait();
    const std::vector<std::string> kept = listed("before_restore");
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(whole_diary(folder() / kept[0]), replaced);
    // One link means that the diary file has a single name. A second one would make the diary and
    // a backup the same file, so that later writes would change both.
    EXPECT_EQ(std::filesystem::hard_link_count(app.database_path()), 1U);
    // A copied file gets its permissions anew instead of keeping those of the diary, so they are
    // checked here: read and write for the owner, nothing for others.
    EXPECT_EQ(std::filesystem::status(folder() / kept[0]).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(Backups, RestoreRefusesEveryNameThatIsNotAListedBackupAndChangesNothing) {
    const std::string good = answer("create_backup")["name"];
    // The link's target is a bare name, resolved inside the backup folder, so it leads to a real
    // backup. It is refused all the same, as is the next one, which leads to the diary itself.
    std::filesystem::create_symlink(good, folder() / "quillnest-20261216-092845-manual-2.db");
    std::filesystem::create_symlink(app.database_path(),
                                    folder() / "quillnest-20200101-000000-manual.db");
    std::filesystem::create_directory(folder() / "quillnest-20200102-000000-manual.db");
    // Valid content under a name the program wouldn't write: the refusal has to come from the
    // name, since the bytes would restore.
    write_bytes(folder() / "quillnest-20261216-092845-manual-1.db", read_bytes(folder() / good));
    // Makes the diary differ from the backup. Without it, a restore that went ahead by mistake
    // would leave the same rows and go unnoticed.
    add_entry("备份之后");
    const std::vector<std::string> before = diary();
    const std::set<std::string> files_before = files();
    // clang-format off
    const std::string names[] = {
        "../quillnest.db",
        "/etc/passwd",
        "quillnest.db",
        "quillnest-20200103-000000-manual.db",
        "",
        "quillnest-20261216-092845-manual-2.db",
        "quillnest-20200101-000000-manual.db",
        "quillnest-20200102-000000-manual.db",
        "quillnest-20261216-092845-manual-1.db",
        "./" + good,
        "backups/" + good,
        "../backups/" + good,
        (folder() / good).string(),
        good + " ",
        good + "/",
        good + std::string(1, '\0'),
    };
    // clang-format on
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The message repeats the name exactly as given, and is the same whether the name is
        // malformed, absent, a link or a directory. The last case ends in a NUL byte: passed on as
        // a C string it would shrink to the good name and be found.
        EXPECT_EQ(app.call("restore_backup", {{"name", name}}), rejected("未找到备份: " + name));
        // A restore locks the diary, so still being unlocked shows that the refusal came before
        // any part of it began.
        EXPECT_EQ(app.call("is_unlocked"), resolved("true"));
    }
    EXPECT_EQ(diary(), before);
    EXPECT_EQ(files(), files_before);
}

// Another program reading the diary would go on reading the file that becomes the safety copy,
// and could write into it, so the restore waits for it and then gives up.
TEST_F(Backups, RestoreWhileAnotherConnectionHasTheDiaryOpenChangesNothing) {
    const std::string backup = answer("create_backup")["name"];
    add_entry("备份之后");
    const std::vector<std::string> before = diary();
    const std::set<std::string> files_before = files();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(app.database_path().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(raw, sqlite3_close);
    // SQLite doesn't touch the file until a connection is first used. This query makes the other
    // connection really have the diary open, and it stays open after the query has ended.
    ASSERT_EQ(
        sqlite3_exec(other.get(), "SELECT COUNT(*) FROM diary_entries", nullptr, nullptr, nullptr),
        SQLITE_OK);

    const Reply reply = app.call("restore_backup", {{"name", backup}});
    EXPECT_EQ(reply.outcome, Reply::Outcome::Rejected);
    // Only the prefix is compared; what follows is the database's own wording.
    EXPECT_TRUE(reply.payload.starts_with("数据库错误: ")) << reply.payload;
    EXPECT_EQ(app.call("is_unlocked"), resolved("true"));
    // Giving up must not leave a safety copy or a temporary file in the folder.
    EXPECT_EQ(files(), files_before);
    // The program's own connection has to work again after the failed attempt, not just the file
    // be intact.
    add_entry("仍可写入");
    // Sizes count the rows of all three tables, so one new entry means exactly one more, and
    // nothing was lost on the way.
    EXPECT_EQ(whole_diary(app.database_path()).size(), before.size() + 1);
}

TEST_F(Backups, ABackupThatIsNotAWholeDiaryIsRefusedAndChangesNothing) {
    // Enough entries to span many pages, so that half a file loses some of them.
    for (int i = 0; i < 40; ++i) {
        add_entry("长的第" + std::to_string(i) + "篇", std::string(2000, 'x'));
    }
    const std::string good = answer("create_backup")["name"];
    const std::string bytes = read_bytes(folder() / good);
    // Guards the premise of the cases below: 40 entries of 2000 characters each really are in the
    // file, over 80000 bytes.
    ASSERT_GT(bytes.size(), 40U * 2000U);
    std::string damaged_page = bytes;
    // A page in the middle of the file, past the schema, overwritten with noise.
    const std::size_t page = 4096;
    // Integer division lands on the start of a page. For a file of 100000 bytes, 100000 / 4096 is
    // 24, half of that is 12, and the offset is 49152.
    const std::size_t middle = (bytes.size() / page / 2) * page;
    // Noise of exactly one page's length keeps the file size and header as they were, so neither
    // gives the damage away.
    damaged_page.replace(middle, page, random_bytes(page, 2));
    // The foreign databases are built outside the backup folder, so that what SQLite writes while
    // making them doesn't show up in files().
    TempDir scratch;
    const auto other_tables = scratch.path() / "notes.db";
    make_database(other_tables, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x')");
    const auto missing_column = scratch.path() / "old.db";
    // All three tables exist, but settings lacks default_mood. Finding the right table names is
    // therefore not enough to accept a backup.
    make_database(missing_column,
                  "CREATE TABLE diary_entries (id TEXT PRIMARY KEY, title TEXT, content TEXT, "
                  "mood TEXT, weather TEXT, tags TEXT, date TEXT, created_at TEXT, updated_at "
                  "TEXT); CREATE TABLE master_key (id INTEGER, salt TEXT, verifier TEXT, "
                  "encrypted_data_key TEXT); CREATE TABLE settings (id INTEGER, "
                  "auto_lock_minutes INTEGER)");

    struct Case {
        const char* what;
        std::string bytes;
    };
    // clang-format off
    const Case cases[] = {
        {"random bytes",             random_bytes(8192, 3)},
        {"empty file",               ""},
        {"first half of a backup",   bytes.substr(0, bytes.size() / 2)},
        {"one page overwritten",     damaged_page},
        {"other tables",             read_bytes(other_tables)},
        {"a column missing",         read_bytes(missing_column)},
        {"a text file",              "these are someone's notes, not a database\n"},
    };
    // clang-format on
    add_entry("备份之后");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is well formed, so a refusal can come only from the content. Each case
        // overwrites the file of the one before.
        const std::string name = "quillnest-20261215-000000-manual.db";
        write_bytes(folder() / name, c.bytes);
        const std::vector<std::string> before = diary();
        // Taken after the bad file was planted, so the set includes it and the later comparison
        // shows that it wasn't removed either.
        const std::set<std::string> files_before = files();
        const Reply reply = app.call("restore_backup", {{"name", name}});
        EXPECT_EQ(reply.outcome, Reply::Outcome::Rejected);
        EXPECT_TRUE(reply.payload.starts_with("备份文件无法读取: ")) << reply.payload;
        // Something must follow the prefix, so the user gets a reason; its wording differs from
        // case to case and isn't fixed here.
        EXPECT_GT(reply.payload.size(), std::string_view("备份文件无法读取: ").size());
        EXPECT_EQ(app.call("is_unlocked"), resolved("true"));
        EXPECT_EQ(diary(), before);
        EXPECT_EQ(files(), files_before);
        // The refused file is left byte for byte as it was, which also shows that checking it
        // wrote nothing into it.
        EXPECT_EQ(read_bytes(folder() / name), c.bytes);
    }
}

TEST_F(Backups, WipeDeletesEveryBackupAndLeavesOtherFiles) {
    const std::string manual = answer("create_backup")["name"];
    advance(1s);
    ASSERT_EQ(app.call("restore_backup", {{"name", manual}}), resolved("null"));
    ASSERT_EQ(app.call("unlock", {{"password", "pw"}}), resolved("null"));
    app.state().daily_backup.wait();
    // One manual, one before_restore from the restore and one automatic from the unlock after it:
    // the wipe has a backup of each kind to delete.
    ASSERT_EQ(listed().size(), 3U);
    std::filesystem::create_directory(folder() / "old");
    // A copy under a valid backup name, one level down. It must survive, because the wipe deletes
    // in the backup folder itself and doesn't go into directories.
    std::filesystem::copy_file(folder() / manual, folder() / "old" / manual);
    // clang-format off
    const std::set<std::string> others = {
        "notes.txt",
        ".hidden",
        "old",
        "quillnest-20261216-092845-manual-1.db",
        "quillnest-20261216-092845-manual.db.tmp",
    };
    // clang-format on
    for (const std::string& name : others) {
        // "old" already exists as a directory, so it can't be written as a file.
        if (name != "old") {
            write_bytes(folder() / name, "kept");
        }
    }

    EXPECT_EQ(app.call("wipe_all_data"), resolved("null"));
    // What remains must equal the planted names exactly: a surviving backup would fail this, and
    // so would a missing file of the user's.
    EXPECT_EQ(files(), others);
    EXPECT_TRUE(std::filesystem::exists(folder() / "old" / manual));
    for (const std::string& name : others) {
        if (name != "old") {
            EXPECT_EQ(read_bytes(folder() / name), "kept") << name;
        }
    }
    // The wipe took the password too, so a new one is set before the list can be asked for; a
    // locked diary would refuse the command.
    ASSERT_EQ(app.call("setup_master_password", {{"password", "new"}}), resolved("null"));
    EXPECT_EQ(app.call("list_backups"), resolved("[]"));
}

// Arguments are decoded before the lock is checked, so a missing or mistyped one is reported even
// while locked. Well-typed arguments get the lock message whatever they contain: "../quillnest.db"
// and "not json" are not looked at any further.
TEST_F(Backups, EveryNewCommandIsGatedAndDecodesItsArguments) {
    const std::string good = answer("create_backup")["name"];
    // The export must be made before locking. It arrives as a JSON string holding the document,
    // which is why one case passes it as text and another, parsed into a map, is refused.
    const std::string document = answer("export_data");
    ASSERT_EQ(app.call("lock"), resolved("null"));
    const std::vector<std::string> before = diary();
    const std::set<std::string> files_before = files();
    struct Case {
        const char* command;
        Json args;
        std::string answer;
    };
    // clang-format off
    const Case cases[] = {
        {"list_backups",   Json::object(),               "应用已锁定"},
        {"create_backup",  Json::object(),               "应用已锁定"},
        {"restore_backup", {{"name", good}},             "应用已锁定"},
        {"restore_backup", {{"name", "../quillnest.db"}}, "应用已锁定"},
        {"import_data",    {{"json", document}},         "应用已锁定"},
        {"import_data",    {{"json", "not json"}},       "应用已锁定"},
        {"restore_backup", Json::object(),               "invalid args `name` for command `restore_backup`: command restore_backup missing required key name"},
        {"restore_backup", {{"name", 1}},                "invalid args `name` for command `restore_backup`: invalid type: integer `1`, expected a string"},
        {"restore_backup", {{"name", nullptr}},          "invalid args `name` for command `restore_backup`: invalid type: null, expected a string"},
        {"import_data",    Json::object(),               "invalid args `json` for command `import_data`: command import_data missing required key json"},
        {"import_data",    {{"json", Json::parse(document)}}, "invalid args `json` for command `import_data`: invalid type: map, expected a string"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Several rows share a command, so the arguments are added to the trace to tell them
        // apart.
        SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
        EXPECT_EQ(app.call(c.command, c.args), rejected(c.answer));
    }
    EXPECT_EQ(app.call("is_unlocked"), resolved("false"));
    // None of the refused calls may have changed a row or a file, the ones with a usable backup
    // name or document included.
    EXPECT_EQ(diary(), before);
    EXPECT_EQ(files(), files_before);
}

}  // namespace
}  // namespace quillnest::testing
