#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

extern char** environ;

namespace quillnest::testing {
namespace {

// quillnest-cli with pipes on both ends.
class CliProcess {
  public:
    explicit CliProcess(const std::filesystem::path& data_dir) {
        int to_child[2];
        int from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        const std::string dir = data_dir.string();
        std::string program = QUILLNEST_CLI_PATH;
        std::string option = "--data-dir";
        std::string value = dir;
        char* argv[] = {program.data(), option.data(), value.data(), nullptr};
        if (posix_spawn(&m_pid, QUILLNEST_CLI_PATH, &actions, nullptr, argv, environ) != 0) {
            throw std::runtime_error("spawn");
        }
        posix_spawn_file_actions_destroy(&actions);
        close(to_child[0]);
        close(from_child[1]);
        m_in = to_child[1];
        m_out = fdopen(from_child[0], "r");
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;
    CliProcess(CliProcess&&) = delete;
    CliProcess& operator=(CliProcess&&) = delete;
    ~CliProcess() {
        kill_now();
        close(m_in);
        fclose(m_out);
    }

    void send(const std::string& lines) {
        std::size_t written = 0;
        while (written < lines.size()) {
            const ssize_t count = write(m_in, lines.data() + written, lines.size() - written);
            if (count <= 0) {
                return;
            }
            written += static_cast<std::size_t>(count);
        }
    }

    // The next answer line, or nothing once the process has gone.
    std::optional<nlohmann::json> answer() {
        char* line = nullptr;
        std::size_t capacity = 0;
        const ssize_t length = getline(&line, &capacity, m_out);
        std::optional<nlohmann::json> parsed;
        if (length > 0) {
            parsed = nlohmann::json::parse(std::string(line, static_cast<std::size_t>(length)));
        }
        free(line);
        return parsed;
    }

    void kill_now() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = 0;
        }
    }

  private:
    pid_t m_pid = 0;
    int m_in = -1;
    FILE* m_out = nullptr;
};

std::string request(const std::string& cmd, const nlohmann::json& args) {
    return nlohmann::json{{"cmd", cmd}, {"args", args}}.dump() + "\n";
}

// Reads the diary as another program would: after a crash the file must be whole and every
// entry whose answer was read must be there, unchanged.
void expect_intact(const std::filesystem::path& database,
                   const std::map<std::string, nlohmann::json>& acknowledged) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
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
        cli.send(batch);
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
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    EXPECT_GT(acknowledged.size(), 1000U);
}

}  // namespace
}  // namespace quillnest::testing
