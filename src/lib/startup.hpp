#pragma once

#include "commands/app_state.hpp"
#include "lib/data_dir.hpp"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quillnest {

// Finds (or takes) the application-data directory, creates it, opens the database in it and
// builds the state every command borrows. A failure is the fatal message to print before the
// process ends, its fixed text first.
std::expected<std::unique_ptr<AppState>, std::string> open_app_state(
    const std::optional<std::filesystem::path>& data_dir_override, const HomeSources& sources);

}  // namespace quillnest
