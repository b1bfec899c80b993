#pragma once

#include "app/shell.hpp"
#include "platform/gtk/archive_chooser.hpp"
#include "platform/gtk/command_runner.hpp"
#include "platform/gtk/folder_chooser.hpp"
#include "platform/gtk/photo_chooser.hpp"

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace quillnest::platform::gtk {

// A content manager whose message handler hands the page's command calls to `runner`. The
// handler lives in an isolated script world, so neither the page's own scripts nor any frame in
// it can reach it directly; a relay in that world, injected only into the app's top frame,
// passes requests and answers across as DOM events.
// The window's own `choose_sync_folder` goes to `folders`, `choose_photo` to `photos`, and
// `choose_archive_destination` and `choose_archive` to `archives` instead. All must outlive the
// manager.
struct BridgeTargets {
    CommandRunner& commands;
    const FolderChooser& folders;
    const PhotoChooser& photos;
    const ArchiveChooser& archives;
};
WebKitUserContentManager* create_bridge(BridgeTargets& targets);

// The call's command name, or nothing for a call without one.
std::string_view command_name(const nlohmann::json& request);

// The text the page receives for one call, read from its JSON text: the command's answer through
// `hooks`, wrapped as the relay expects it.
std::string answer_call(const ShellHooks& hooks, const nlohmann::json& request);

}  // namespace quillnest::platform::gtk
