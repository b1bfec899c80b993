/*
 * Answers the page's two calls about starting at login. Both begin by locating the entry's file,
 * so a failure there rejects either one; a read then reports its state, while a change checks its
 * argument, finds the running binary and passes both on.
 */
#include "platform/gtk/login_start.hpp"

#include "app/autostart.hpp"
#include "platform/gtk/page_reply.hpp"

#include <filesystem>
#include <system_error>

namespace quillnest::platform::gtk {

bool handles_login_start(std::string_view command) {
    return command == "get_autostart" || command == "set_autostart";
}

Reply answer_login_start(std::string_view command, const nlohmann::json& args) {
    const auto file = autostart_file(current_home_sources());
    if (!file) {
        return Reply::rejected("无法设置登录时启动: " + file.error());
    }
    if (command == "get_autostart") {
        return resolved_value({{"enabled", autostart_enabled(*file)}});
    }
    // Args of another shape than an object get args.end() too, so one comparison below rejects
    // them together with a missing key.
    const auto enabled = args.is_object() ? args.find("enabled") : args.end();
    if (enabled == args.end() || !enabled->is_boolean()) {
        return Reply::rejected(
            "invalid args `enabled` for command `set_autostart`: expected a boolean");
    }
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return Reply::rejected("无法设置登录时启动: " + error.message());
    }
    const auto set = set_autostart(*file, enabled->get<bool>(), running_program(program));
    if (!set) {
        return Reply::rejected("无法设置登录时启动: " + set.error());
    }
    return resolved_value(nullptr);
}

}  // namespace quillnest::platform::gtk
