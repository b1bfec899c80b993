#pragma once

#include "platform/gtk/command_runner.hpp"
#include "platform/shell.hpp"

#include <webkit2/webkit2.h>

namespace quillnest::platform::gtk {

// A content manager whose message handler hands the page's command calls to `runner`. The
// handler lives in an isolated script world, so neither the page's own scripts nor any frame in
// it can reach it directly; a relay in that world, injected only into the app's top frame,
// passes requests and answers across as DOM events.
// `runner` must outlive the manager.
WebKitUserContentManager* create_bridge(CommandRunner& runner);

// The text the page receives for one call, read from its JSON text: the command's answer through
// `hooks`, wrapped as the relay expects it.
std::string answer_call(const ShellHooks& hooks, const nlohmann::json& request);

}  // namespace quillnest::platform::gtk
