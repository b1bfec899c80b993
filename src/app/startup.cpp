#include "app/startup.hpp"

#include <sys/stat.h>

#include <system_error>

namespace quillnest {

namespace {

// Creates the directory and any missing parents, readable by this user only, as the XDG base
// directory rules ask of data directories. Existing directories are left as they are. An
// existing directory is the normal case, and any real problem shows up when the database is
// opened inside it, so failures are not looked at here.
void create_private_directories(const std::filesystem::path& directory) {
    std::filesystem::path prefix;
    for (const std::filesystem::path& part : directory) {
        prefix /= part;
        if (!part.empty() && part != "/") {
            (void)mkdir(prefix.c_str(), S_IRWXU);
        }
    }
}

}  // namespace

std::expected<std::filesystem::path, std::string> resolve_data_dir(
    const std::optional<std::filesystem::path>& data_dir_override, const HomeSources& sources) {
    if (data_dir_override) {
        return *data_dir_override;
    }
    auto resolved = app_data_dir(sources);
    if (!resolved) {
        return std::unexpected("无法获取应用数据目录: " + resolved.error());
    }
    return resolved;
}

std::expected<std::unique_ptr<AppState>, StartupFailure> open_app_state(
    const std::optional<std::filesystem::path>& data_dir_override, const HomeSources& sources) {
    auto resolved = resolve_data_dir(data_dir_override, sources);
    if (!resolved) {
        return std::unexpected(
            StartupFailure{.message = resolved.error(), .data_dir = std::nullopt});
    }
    const std::filesystem::path& directory = *resolved;

    create_private_directories(directory);

    // SQLite would take a relative path that starts with "file:" for a URI; an absolute one
    // never does.
    std::filesystem::path database_path = directory / database_file_name;
    std::error_code error;
    if (auto absolute = std::filesystem::absolute(database_path, error); !error) {
        database_path = std::move(absolute);
    }
    auto database = Database::open(database_path);
    if (!database) {
        return std::unexpected(
            StartupFailure{.message = "数据库初始化失败: " + database.error().diagnostic(),
                           .data_dir = directory});
    }
    return std::make_unique<AppState>(std::move(*database));
}

std::string data_dir_line(const std::filesystem::path& data_dir) {
    return "日记数据目录: " + data_dir.string();
}

}  // namespace quillnest
