#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace quillnest {

inline constexpr const char* database_file_name = "quillnest.db";

// Where a home directory may come from, in the order they are consulted.
struct HomeSources {
    std::optional<std::string> xdg_data_home;  // Linux only
    std::optional<std::string> home;
    std::optional<std::string> passwd_home;
};

// The sources as this process sees them: its environment and its user's passwd entry.
HomeSources current_home_sources();

// The application-data directory, or why none can be found.
std::expected<std::filesystem::path, std::string> app_data_dir(const HomeSources& sources);

}  // namespace quillnest
