#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quillnest::platform::gtk {

enum class Automation { Off, Controlled };

// A web view on the shared context and bridge, locked to the app's own origin.
WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* bridge,
                               Automation automation);

// The one window: "Inkmoss", 960 by 680 inside, never smaller than 800 by 560, centred, with the
// app's icon, holding the web view.
GtkWindow* create_main_window(GtkApplication* application, WebKitWebView* view);

// The page, from the app's own scheme.
void load_page(WebKitWebView* view);

}  // namespace quillnest::platform::gtk
