/*
 * Starts the program as a child with its stdin and stdout on two pipes, so a test can talk to it
 * line by line and kill it midway. Requests go out through send() and come back as parsed JSON
 * from answer(), while stderr stays that of the test.
 */
#include "cli_process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace quillnest::testing {

// dump() escapes line breaks inside strings, so a request stays on one line:
// request("is_unlocked") gives {"args":{},"cmd":"is_unlocked"} and a newline.
std::string request(const std::string& cmd, const nlohmann::json& args) {
    return nlohmann::json{{"cmd", cmd}, {"args", args}}.dump() + "\n";
}

CliProcess::CliProcess(const std::filesystem::path& data_dir) {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) {
        throw std::runtime_error("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    // If the child kept the write end of its own input, it would never see end of file there.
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
    // With the parent's copy of this end still open, answer() would wait forever after the child's
    // death instead of reaching end of file.
    close(from_child[1]);
    m_in = to_child[1];
    m_out = fdopen(from_child[0], "r");
}

CliProcess::~CliProcess() {
    kill_now();
    close(m_in);
    fclose(m_out);
}

void CliProcess::send(const std::string& lines) {
    std::size_t written = 0;
    while (written < lines.size()) {
        const ssize_t count = write(m_in, lines.data() + written, lines.size() - written);
        if (count <= 0) {
            return;
        }
        written += static_cast<std::size_t>(count);
    }
}

std::optional<nlohmann::json> CliProcess::answer() {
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

void CliProcess::kill_now() {
    // waitpid() makes sure the process is gone before the caller opens its files. m_pid then
    // becomes 0 so that the destructor's call does nothing; kill() with pid 0 would signal the
    // test's own process group.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = 0;
    }
}

}  // namespace quillnest::testing
