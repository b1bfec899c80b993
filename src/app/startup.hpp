#pragma once

#include "app/data_dir.hpp"
#include "commands/app_state.hpp"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quillnest {

// Why start-up cannot go on: the fatal message, its fixed text first, and, when it was the
// database that could not be opened, the directory it is in, where backups may help.
struct StartupFailure {
    std::string message;
    std::optional<std::filesystem::path> data_dir;
};

// The directory given, else the application-data directory; a failure is the fatal message.
std::expected<std::filesystem::path, std::string> resolve_data_dir(
    const std::optional<std::filesystem::path>& data_dir_override, const HomeSources& sources);

// Finds (or takes) the application-data directory, creates it, opens the database in it and
// builds the state every command borrows.
std::expected<std::unique_ptr<AppState>, StartupFailure> open_app_state(
    const std::optional<std::filesystem::path>& data_dir_override, const HomeSources& sources);

// The line that tells a person where the diary they cannot open lives.
std::string data_dir_line(const std::filesystem::path& data_dir);

}  // namespace quillnest
