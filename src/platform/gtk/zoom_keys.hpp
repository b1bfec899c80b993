#pragma once

#include "platform/gtk/page_zoom.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quillnest::platform::gtk {

// Ctrl+= and Ctrl++ zoom in, Ctrl+- zooms out and Ctrl+0 goes back to normal, on the main
// keyboard and the keypad, as the application's actions zoom-in, zoom-out and zoom-reset.
// The keys reach them as accelerators; keys that are handed to the page without passing through
// GTK, as WebDriver's are, reach them through a listener in the page that `content` carries. `zoom`
// must outlive the application.
void add_zoom_keys(GtkApplication* application, WebKitUserContentManager* content, PageZoom& zoom);

}  // namespace quillnest::platform::gtk
