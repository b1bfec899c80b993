#pragma once

#include "app/dispatch.hpp"
#include "commands/app_state.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// Lets GoogleTest show a reply in a failure message.
void PrintTo(const Reply& reply, std::ostream* out);

}  // namespace quillnest

namespace quillnest::testing {

// Every entry the database lists, copied out of the rows.
Result<std::vector<DiaryEntry>> read_entries(Database& database);

// Every row of a query on any database file, opened read-only so that a file that is missing or
// is not a database is never created or changed; in the form `TestApp::rows` gives. Throws
// when the file cannot be opened or the query fails.
std::vector<std::string> file_rows(const std::filesystem::path& path, const char* query);

// Opens an existing database file for writing, as the program does at its start: SQLite then
// rolls back what a journal that a killed writer left beside it holds. Throws when it cannot.
void open_for_writing(const std::filesystem::path& path);

// A file's bytes as they are on the disk.
std::string read_bytes(const std::filesystem::path& path);
// Replaces a file's bytes, for tests that plant or damage files.
void write_bytes(const std::filesystem::path& path, const std::string& bytes);
// Bytes that look like nothing in particular, the same for the same seed.
std::string random_bytes(std::size_t size, unsigned seed);

// A fresh directory under the system's temporary folder, or under `parent`, removed with
// everything in it.
class TempDir {
  public:
    explicit TempDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    TempDir(TempDir&&) = delete;
    TempDir& operator=(TempDir&&) = delete;
    ~TempDir();

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

// A clock that says what the test tells it.
class FixedClock final : public Clock {
  public:
    [[nodiscard]] std::chrono::sys_time<std::chrono::nanoseconds> now() const override {
        return m_now;
    }
    [[nodiscard]] std::chrono::year_month_day today() const override { return m_today; }
    [[nodiscard]] LocalMoment local_now() const override {
        return {.date = m_today, .minute_of_day = m_minute};
    }

    void set_now(std::chrono::sys_time<std::chrono::nanoseconds> now) { m_now = now; }
    void set_today(std::chrono::year_month_day today) { m_today = today; }
    // The local day and time together: "HH:MM" on `today`.
    void set_local(std::chrono::year_month_day today, int hour, int minute) {
        m_today = today;
        m_minute = hour * 60 + minute;
    }

  private:
    std::chrono::sys_time<std::chrono::nanoseconds> m_now{};
    std::chrono::year_month_day m_today{};
    int m_minute = 0;
};

// Argon2 parameters that cost almost nothing, for tests where the cost does not matter.
inline constexpr Argon2Cost cheap_argon2_cost{.memory_kib = 8, .passes = 1, .lanes = 1};

// An application state on a new database in its own temporary directory.
class TestApp {
  public:
    explicit TestApp(Argon2Cost cost = cheap_argon2_cost,
                     const std::filesystem::path& parent = std::filesystem::temp_directory_path());

    AppState& state() { return *m_state; }
    FixedClock& clock() { return *m_clock; }
    [[nodiscard]] std::filesystem::path database_path() const;

    Reply call(std::string_view name, const nlohmann::json& args = nlohmann::json::object());
    // Runs SQL on a second connection to the file, as another program would; throws on error.
    void sql(const char* statements);
    // Every row of a query, each row's columns joined by "|", NULL written as "NULL".
    std::vector<std::string> rows(const char* query);
    // Opens the state again on the same file, as a new run of the program would.
    void restart();
    // Ends the state, as the program's exit would, until `restart`.
    void close() { m_state.reset(); }
    // Puts a copy of another closed diary file in this one's place and opens it.
    void replace_database(const std::filesystem::path& source);

  private:
    TempDir m_dir;
    Argon2Cost m_cost;
    std::shared_ptr<FixedClock> m_clock = std::make_shared<FixedClock>();
    std::unique_ptr<AppState> m_state;
};

// A diary just set up with the password "pw", driven through its commands.
class TestDiary {
  public:
    TestDiary();

    // The command's answer, parsed; a refusal fails the test (and answers null).
    nlohmann::json ok(std::string_view command,
                      const nlohmann::json& args = nlohmann::json::object());
    // The command's error text; an answer fails the test.
    std::string refused(std::string_view command, const nlohmann::json& args);

    TestApp app;
};

Reply resolved(std::string_view json);
Reply rejected(std::string_view text);

}  // namespace quillnest::testing
