#pragma once

#include "app/dispatch.hpp"
#include "base/clock.hpp"
#include "commands/app_state.hpp"
#include "crypto/argon2_hash.hpp"
#include "data_set.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quillnest::bench {

inline constexpr const char* password = "月光下的日记本-2026";
inline constexpr const char* password_args = R"({"password":"月光下的日记本-2026"})";

// The day the data set ends, so the dashboard's month and streak do not move with the wall clock.
class BenchClock final : public Clock {
  public:
    [[nodiscard]] std::chrono::sys_time<std::chrono::nanoseconds> now() const override {
        return std::chrono::sys_days{std::chrono::year{2026} / 12 / 16} + std::chrono::hours{12};
    }
    [[nodiscard]] std::chrono::year_month_day today() const override {
        return std::chrono::year{2026} / 12 / 16;
    }
    [[nodiscard]] LocalMoment local_now() const override {
        return {.date = today(), .minute_of_day = 12 * 60};
    }
};

// A temporary directory for one run, removed with everything in it at the end.
class Workspace {
  public:
    Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    Workspace(Workspace&&) = delete;
    Workspace& operator=(Workspace&&) = delete;
    ~Workspace();

    [[nodiscard]] std::filesystem::path file(const std::string& name) const {
        return m_path / name;
    }

    // A diary file in a folder of its own, because backups go to a folder beside the diary and
    // one diary's backups must not count as another's.
    [[nodiscard]] std::filesystem::path diary(const std::string& name) const;

  private:
    std::filesystem::path m_path;
};

// The payload of a resolved reply; a rejection throws, which ends the run.
std::string checked(Reply reply);

// An unlocked diary holding `rows`, opened the way the program opens it.
std::unique_ptr<AppState> open_diary(const std::filesystem::path& path,
                                     const std::vector<Row>& rows, Argon2Cost cost);

}  // namespace quillnest::bench
