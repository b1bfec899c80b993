/*
 * Connects the desktop shell to the diary: the shell calls back through three hooks, and all three
 * share one AppState pointer. The setup hook fills that pointer by opening the database, going
 * through a backup if the person agrees. The dispatch and media hooks dereference it without a
 * check, so they depend on the shell running setup first.
 */
#include "app/run.hpp"

#include "app/recover.hpp"
#include "app/shell.hpp"
#include "app/startup.hpp"
#include "base/private_memory.hpp"
#include "commands/photo_commands.hpp"

#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>

namespace quillnest {

namespace {

// std::exit does not unwind the stack, so local objects of the callers are not destroyed.
[[noreturn]] void stop(const std::string& message) {
    std::cerr << message << '\n';
    // NOLINTNEXTLINE(concurrency-mt-unsafe): start-up cannot go on
    std::exit(EXIT_FAILURE);
}

// "2026-12-16 17:05" in the system's time zone, as the person reads dates.
std::string local_time_text(std::chrono::sys_seconds instant) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
    std::tm local{};
    std::array<char, 32> text{};
    // strftime returns 0 when the text does not fit. The 16 characters of this format and their
    // terminator fit in 32, and either failure falls back to UTC text.
    if (localtime_r(&seconds, &local) == nullptr ||
        std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M", &local) == 0) {
        return rfc3339_utc(instant);
    }
    return text.data();
}

// A diary that cannot be opened is offered its newest readable backup before the page shows;
// without one, or when the person declines, start-up ends as it always did.
std::unique_ptr<AppState> open_or_recover() {
    auto opened = open_app_state(std::nullopt, current_home_sources());
    if (opened) {
        return std::move(*opened);
    }
    const StartupFailure& failure = opened.error();
    // Without a directory there is no place to look for backups, so no recovery can be offered.
    if (!failure.data_dir) {
        stop(failure.message);
    }
    const auto backup = newest_readable_backup(*failure.data_dir);
    if (!backup) {
        stop(failure.message + "\n" + data_dir_line(*failure.data_dir));
    }
    if (!platform::offer_recovery(failure.message, local_time_text(backup->created))) {
        stop(failure.message);
    }
    // recover_from_backup takes whole seconds, so 17:05:09.8 becomes 17:05:09.
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    if (auto recovered = recover_from_backup(*failure.data_dir, now); !recovered) {
        stop("无法从备份恢复: " + recovered.error());
    }
    // Recovery only replaced files, so the database is opened again from the start. A second
    // failure ends the process rather than offering another backup.
    auto reopened = open_app_state(std::nullopt, current_home_sources());
    if (!reopened) {
        stop(reopened.error().message);
    }
    return std::move(*reopened);
}

}  // namespace

int run(int argc, char** argv) {
    keep_memory_private();
    // Declared before the hooks, which capture it by reference, and alive until run_shell has
    // returned.
    std::unique_ptr<AppState> state;
    platform::ShellHooks hooks{
        .setup = [&state] { state = open_or_recover(); },
        .dispatch = [&state](std::string_view name,
                             const nlohmann::json& args) { return dispatch(*state, name, args); },
        .media = [&state](std::string_view path_and_query) -> std::optional<platform::ServedFile> {
            auto image = read_media(*state, path_and_query);
            if (!image) {
                return std::nullopt;
            }
            return platform::ServedFile{.type = std::string(image->type),
                                        .bytes = std::move(image->bytes)};
        },
    };
    // Reached with an error only when the shell could not be built; a diary that cannot be opened
    // ends the process inside the setup hook instead.
    if (auto shell = platform::run_shell(std::move(hooks), argc, argv); !shell) {
        std::cerr << "运行应用时出错: " << shell.error() << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace quillnest
