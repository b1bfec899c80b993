#pragma once

#include "app/dispatch.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

namespace quillnest::platform::gtk {

// The window's calls for 登录时在后台启动: `get_autostart` → {"enabled"}, and
// `set_autostart {"enabled"}` → null, which writes or removes the desktop's login entry that starts
// this program with --background. Only the window has them: the entry names the program that runs.
bool handles_login_start(std::string_view command);
Reply answer_login_start(std::string_view command, const nlohmann::json& args);

}  // namespace quillnest::platform::gtk
