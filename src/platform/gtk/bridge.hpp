#pragma once

#include "platform/shell.hpp"

#include <webkit2/webkit2.h>

namespace quillnest::platform::gtk {

// A content manager whose message handler answers the page's command calls with `hooks`. The
// handler lives in an isolated script world, so neither the page's own scripts nor any frame in
// it can reach it directly; a relay in that world, injected only into the app's top frame,
// passes requests and answers across as DOM events.
// `hooks` must outlive the manager.
WebKitUserContentManager* create_bridge(ShellHooks& hooks);

}  // namespace quillnest::platform::gtk
