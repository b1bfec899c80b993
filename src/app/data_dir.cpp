/*
 * Turns the process's environment and passwd entry into a HomeSources value, then builds directory
 * paths from such a value alone. Only current_home_sources touches the system, so app_dir_in and
 * app_data_dir give the same answer for the same sources. Nothing here creates a directory or
 * checks that one exists.
 */
#include "app/data_dir.hpp"

#include "identity.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quillnest {

namespace {

// A variable set to an empty string counts as unset, so `HOME=` falls through to the passwd entry.
std::optional<std::string> non_empty(const char* value) {
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::string> passwd_home() {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it has no suggestion, hence the fixed size.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives a return value of 0 with `found` still null, so both are
    // tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
        return std::nullopt;
    }
    // pw_dir points into `buffer`, so it has to be copied into a string before this function
    // returns.
    return non_empty(entry.pw_dir);
}

}  // namespace

HomeSources current_home_sources() {
    // Read once at start-up, before any thread exists.
    // NOLINTBEGIN(concurrency-mt-unsafe)
    const char* xdg_data_home = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const char* xdg_config_home = std::getenv("XDG_CONFIG_HOME");
    // NOLINTEND(concurrency-mt-unsafe)
    return {
        .xdg_data_home = non_empty(xdg_data_home),
        .home = non_empty(home),
        .passwd_home = passwd_home(),
        .xdg_config_home = non_empty(xdg_config_home),
    };
}

std::expected<std::filesystem::path, std::string> app_dir_in(
    const std::optional<std::string>& xdg_base, const std::filesystem::path& home_base,
    const HomeSources& sources) {
    if (xdg_base) {
        return std::filesystem::path(*xdg_base) / identity::app_identifier;
    }
    const std::optional<std::string>& home = sources.home ? sources.home : sources.passwd_home;
    if (!home) {
        return std::unexpected(
            "no home directory: HOME is not set and the user has no home in the passwd database");
    }
    return std::filesystem::path(*home) / home_base / identity::app_identifier;
}

std::expected<std::filesystem::path, std::string> app_data_dir(const HomeSources& sources) {
#ifdef __APPLE__
    return app_dir_in(std::nullopt, "Library/Application Support", sources);
#else
    return app_dir_in(sources.xdg_data_home, ".local/share", sources);
#endif
}

}  // namespace quillnest
