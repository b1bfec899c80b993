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

// Where the page starts: the diary as it opens, or a new entry (after the unlock), for a window
// the reminder opened.
enum class PageStart { Diary, NewEntry };

// The page, from the app's own scheme.
void load_page(WebKitWebView* view, PageStart start = PageStart::Diary);

}  // namespace quillnest::platform::gtk
