#pragma once

#include "app/shell.hpp"
#include "platform/gtk/command_runner.hpp"
#include "platform/gtk/pdf_book.hpp"
#include "platform/gtk/window_choosers.hpp"

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillnest::platform::gtk {

// A content manager whose message handler hands the page's command calls to `runner`. The
// handler lives in an isolated script world, so neither the page's own scripts nor any frame in
// it can reach it directly; a relay in that world, injected only into the app's top frame,
// passes requests and answers across as DOM events.
// The window's own calls go to their chooser instead, `print_page` to the print dialog and the
// PDF book's calls to `book`. Both
// must outlive the manager.
struct BridgeTargets {
    CommandRunner& commands;
    const std::vector<WindowChooser>& choosers;
    PdfBook& book;
};
WebKitUserContentManager* create_bridge(BridgeTargets& targets);

// The call's command name, or nothing for a call without one.
std::string_view command_name(const nlohmann::json& request);

// The answer to one call, read from its JSON text: the command's answer through `hooks`.
Reply answer_call(const ShellHooks& hooks, const nlohmann::json& request);

}  // namespace quillnest::platform::gtk
