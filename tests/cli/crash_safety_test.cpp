/*
 * Kills the program again and again while it writes entries, and after each kill opens the
 * database directly with SQLite to compare it with the answers read so far. One data directory
 * serves all runs, so an entry acknowledged in an early run is checked again after each later
 * kill.
 */
#include "cli_process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace quillnest::testing {
namespace {

// Reads the diary as another program would: after a crash the file must be whole and every
// entry whose answer was read must be there, unchanged.
void expect_intact(const std::filesystem::path& database,
                   const std::map<std::string, nlohmann::json>& acknowledged) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    // integrity_check gives a single row "ok" for a sound file and rows describing the damage
    // otherwise.
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, title, content, date, created_at FROM diary_entries", -1,
                       &rows, nullptr);
    std::map<std::string, nlohmann::json> stored;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const auto text = [&](int column) {
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows, column)));
        };
        stored[text(0)] = {
            {"title", text(1)}, {"content", text(2)}, {"date", text(3)}, {"created_at", text(4)}};
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    // The check goes one way: stored rows missing from acknowledged are allowed, as the kill may
    // fall between a commit and the reading of its answer.
    for (const auto& [id, entry] : acknowledged) {
        ASSERT_TRUE(stored.contains(id)) << id;
        EXPECT_EQ(stored[id], entry);
    }
}

TEST(CrashSafety, EveryAcknowledgedEntrySurvivesAKillAtAnyMoment) {
    TempDir dir;
    const auto database = dir.path() / "quillnest.db";
    std::mt19937 random(20261216);
    std::map<std::string, nlohmann::json> acknowledged;
    constexpr int kills = 200;
    constexpr int lines_per_run = 40;
    for (int run = 0; run < kills; ++run) {
        CliProcess cli(dir.path());
        cli.send(request(run == 0 ? "setup_master_password" : "unlock", {{"password", "pw"}}));
        ASSERT_EQ(cli.answer(), nlohmann::json({{"ok", nullptr}})) << "run " << run;
        std::string batch;
        for (int line = 0; line < lines_per_run; ++line) {
            batch +=
                request("create_entry", {{"req",
                                          {{"title", "第" + std::to_string(run) + "次"},
                                           {"content", std::string(200 + line, 'x') + "\n日记"},
                                           {"date", "2026-12-16"}}}});
        }
        // The whole batch goes out at once, so the program may still be busy with later lines
        // while the answers to earlier ones are read.
        cli.send(batch);
        // With 12 answers read, for example, the fate of the other 28 entries is open when the
        // kill comes.
        const int read_before_kill = std::uniform_int_distribution(0, lines_per_run)(random);
        for (int read = 0; read < read_before_kill; ++read) {
            const auto answer = cli.answer();
            ASSERT_TRUE(answer.has_value());
            const auto& entry = (*answer)["ok"];
            acknowledged[entry["id"]] = {{"title", entry["title"]},
                                         {"content", entry["content"]},
                                         {"date", entry["date"]},
                                         {"created_at", entry["created_at"]}};
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution(0, 3000)(random)));
        cli.kill_now();
        expect_intact(database, acknowledged);
        // A failed ASSERT inside expect_intact leaves just that function, so the loop has to stop
        // here itself.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    // An even draw from 0 to 40 averages 20 answers, about 4000 over 200 runs; the bound keeps the
    // test from passing with almost nothing to check.
    EXPECT_GT(acknowledged.size(), 1000U);
}

}  // namespace
}  // namespace quillnest::testing
