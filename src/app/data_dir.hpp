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
    std::optional<std::string> xdg_config_home{};  // Linux only
};

// The sources as this process sees them: its environment and its user's passwd entry.
HomeSources current_home_sources();

// The app's own directory in `xdg_base` when that is set, else in `home_base` under the home
// directory (HOME, else the passwd entry's); or why there is none.
std::expected<std::filesystem::path, std::string> app_dir_in(
    const std::optional<std::string>& xdg_base, const std::filesystem::path& home_base,
    const HomeSources& sources);

// The application-data directory, or why none can be found.
std::expected<std::filesystem::path, std::string> app_data_dir(const HomeSources& sources);

}  // namespace quillnest
