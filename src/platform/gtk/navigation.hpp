#pragma once

#include <webkit2/webkit2.h>

namespace quillnest::platform::gtk {

// Keeps the web view on the app's own origin: nothing else is loaded, no second web view is
// opened, and a link click meant for a new window (target "_blank", or Ctrl or Shift held) to an
// http, https, mailto or tel address goes to the system's default handler instead.
void lock_navigation(WebKitWebView* view);

}  // namespace quillnest::platform::gtk
