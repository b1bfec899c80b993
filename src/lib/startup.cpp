#include "lib/startup.hpp"

#include <system_error>

namespace quillnest {

std::expected<std::unique_ptr<AppState>, std::string> open_app_state(
    const std::optional<std::filesystem::path>& data_dir_override, const HomeSources& sources) {
    std::filesystem::path directory;
    if (data_dir_override) {
        directory = *data_dir_override;
    } else {
        auto resolved = app_data_dir(sources);
        if (!resolved) {
            return std::unexpected("无法获取应用数据目录: " + resolved.error());
        }
        directory = std::move(*resolved);
    }

    // An existing directory is the normal case, and any real problem shows up when the
    // database is opened inside it, so the outcome is not looked at here.
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);

    // SQLite would take a relative path that starts with "file:" for a URI; an absolute one
    // never does.
    std::filesystem::path database_path = directory / database_file_name;
    if (auto absolute = std::filesystem::absolute(database_path, ignored); !ignored) {
        database_path = std::move(absolute);
    }
    auto database = Database::open(database_path);
    if (!database) {
        return std::unexpected("数据库初始化失败: " + database.error().diagnostic());
    }
    return std::make_unique<AppState>(std::move(*database));
}

}  // namespace quillnest
