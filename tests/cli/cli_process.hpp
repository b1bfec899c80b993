#pragma once

#include <nlohmann/json.hpp>
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace quillnest::testing {

// One command line as quillnest-cli reads it.
std::string request(const std::string& cmd, const nlohmann::json& args = nlohmann::json::object());

// quillnest-cli with pipes on both ends.
class CliProcess {
  public:
    explicit CliProcess(const std::filesystem::path& data_dir);
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;
    CliProcess(CliProcess&&) = delete;
    CliProcess& operator=(CliProcess&&) = delete;
    ~CliProcess();

    void send(const std::string& lines);
    // The next answer line, or nothing once the process has gone.
    std::optional<nlohmann::json> answer();
    void kill_now();
    [[nodiscard]] pid_t pid() const { return m_pid; }

  private:
    pid_t m_pid = 0;
    int m_in = -1;
    FILE* m_out = nullptr;
};

}  // namespace quillnest::testing
