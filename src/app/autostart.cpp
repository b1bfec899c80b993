#include "app/autostart.hpp"

#include "app/config_dir.hpp"
#include "base/private_files.hpp"
#include "identity.hpp"

#include <system_error>

namespace quillnest {

namespace {

// An Exec argument as desktop entries quote it: in double quotes, with the characters that keep
// a meaning there escaped, and "%" doubled since it begins a field code.
std::string quoted_argument(const std::string& argument) {
    std::string quoted = "\"";
    // The value is read as a string first, which halves every backslash: the quoting's own
    // escape is written twice, and a backslash itself four times.
    for (const char character : argument) {
        if (character == '\\') {
            quoted += R"(\\\\)";
        } else if (character == '"' || character == '`' || character == '$') {
            quoted += std::string(R"(\\)") + character;
        } else if (character == '%') {
            quoted += "%%";
        } else if (character == '\n') {
            quoted += R"(\n)";
        } else if (character == '\t') {
            quoted += R"(\t)";
        } else if (character == '\r') {
            quoted += R"(\r)";
        } else {
            quoted += character;
        }
    }
    return quoted + '"';
}

}  // namespace

std::expected<std::filesystem::path, std::string> autostart_file(const HomeSources& sources) {
    auto config = app_config_dir(sources);
    if (!config) {
        return std::unexpected(config.error());
    }
    return config->parent_path() / "autostart" /
           (std::string(identity::app_identifier) + ".desktop");
}

std::string autostart_entry(const std::filesystem::path& program) {
    return std::string(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=") +
           identity::product_name +
           "\n"
           "Comment=在后台等待每日提醒\n"
           "Exec=" +
           quoted_argument(program.string()) +
           " --background\n"
           "Icon=" +
           identity::app_identifier +
           "\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool autostart_enabled(const std::filesystem::path& file) {
    const auto text = read_file(file);
    if (!text) {
        return false;
    }
    // The desktop's own settings may have turned the entry off without removing it.
    for (const std::string_view off : {"\nHidden=true", "\nX-GNOME-Autostart-enabled=false"}) {
        if (("\n" + *text).contains(off)) {
            return false;
        }
    }
    return true;
}

std::filesystem::path running_program(const std::filesystem::path& link_target) {
    // A program replaced while it runs (a package upgrade) is named with this mark; the entry
    // must name the file that is there now.
    constexpr std::string_view replaced = " (deleted)";
    const std::string path = link_target.string();
    return path.ends_with(replaced)
               ? std::filesystem::path(path.substr(0, path.size() - replaced.size()))
               : link_target;
}

std::expected<void, std::string> set_autostart(const std::filesystem::path& file, bool enabled,
                                               const std::filesystem::path& program) {
    std::error_code error;
    if (!enabled) {
        std::filesystem::remove(file, error);
        if (error) {
            return std::unexpected("无法删除 " + file.string() + ": " + error.message());
        }
        return {};
    }
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        return std::unexpected("无法创建 " + file.parent_path().string() + ": " + error.message());
    }
    const auto written = replace_file(file, autostart_entry(program));
    if (!written) {
        return std::unexpected("无法写入 " + file.string() + ": " +
                               std::generic_category().message(written.error().error_number));
    }
    return {};
}

}  // namespace quillnest
