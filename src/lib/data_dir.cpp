/*
 * Works out where the application keeps its data. `current_home_sources` gathers the candidates
 * from the environment and the passwd database, and `app_data_dir` picks among them without
 * reading either again.
 */
#include "lib/data_dir.hpp"

#include "identity.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quillnest {

namespace {

// An empty variable counts as unset, so `HOME=""` falls through to the passwd entry.
std::optional<std::string> non_empty(const char* value) {
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::string> passwd_home() {
    // `sysconf` gives -1 when it has no figure to suggest.
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error to `getpwuid_r`: it returns 0 and leaves `found` null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
        return std::nullopt;
    }
    // `pw_dir` points into `buffer`, so it must be copied before the buffer goes.
    return non_empty(entry.pw_dir);
}

}  // namespace

HomeSources current_home_sources() {
    // Read once at start-up, before any thread exists.
    // NOLINTBEGIN(concurrency-mt-unsafe)
    const char* xdg_data_home = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // NOLINTEND(concurrency-mt-unsafe)
    return {
        .xdg_data_home = non_empty(xdg_data_home),
        .home = non_empty(home),
        .passwd_home = passwd_home(),
    };
}

std::expected<std::filesystem::path, std::string> app_data_dir(const HomeSources& sources) {
#ifdef __APPLE__
    const std::filesystem::path base = "Library/Application Support";
#else
    if (sources.xdg_data_home) {
        return std::filesystem::path(*sources.xdg_data_home) / identity::app_identifier;
    }
    const std::filesystem::path base = ".local/share";
#endif
    const std::optional<std::string>& home = sources.home ? sources.home : sources.passwd_home;
    if (!home) {
        return std::unexpected(
            "no home directory: HOME is not set and the user has no home in the passwd database");
    }
    // With `HOME=/home/u` and no XDG path, Linux gives `/home/u/.local/share/` plus the
    // identifier.
    return std::filesystem::path(*home) / base / identity::app_identifier;
}

}  // namespace quillnest
