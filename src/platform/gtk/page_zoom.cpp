/*
 * Keeps one zoom percentage, applies it to web views and saves it. The constructor reads the level
 * from disk; change works out the next one, updates the open windows and then calls store, so a
 * failed write does not hold back the zoom itself. A new view needs its own call to apply.
 */
#include "platform/gtk/page_zoom.hpp"

#include "platform/gtk/gobject_ptr.hpp"

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

namespace quillnest::platform::gtk {

namespace {

int read_level(const std::optional<std::filesystem::path>& directory) {
    if (!directory) {
        return zoom_normal;
    }
    gchar* contents = nullptr;
    gsize length = 0;
    const std::string file = *directory / zoom_file_name;
    // A missing or unreadable file is no error: the level starts at normal.
    if (g_file_get_contents(file.c_str(), &contents, &length, nullptr) == FALSE) {
        return zoom_normal;
    }
    const GCharPtr owned(contents);
    return zoom_from_file_text(std::string_view(owned.get(), length));
}

}  // namespace

// Reads through m_directory, not the parameter, which has been moved from; this relies on
// m_directory being declared before m_percent.
PageZoom::PageZoom(std::optional<std::filesystem::path> directory)
    : m_directory(std::move(directory)), m_percent(read_level(m_directory)) {}

void PageZoom::apply(WebKitWebView* view) const {
    // WebKit takes a factor, so 125 becomes 1.25; dividing by 100.0 avoids integer division.
    webkit_web_view_set_zoom_level(view, m_percent / 100.0);
}

void PageZoom::change(GtkApplication* application, ZoomChange change) {
    const int level = change_zoom(m_percent, change);
    if (level == m_percent) {
        return;
    }
    m_percent = level;
    // The list belongs to the application and is not freed. Only a web view that is a window's
    // direct child is found, as create_main_window places it.
    for (const GList* item = gtk_application_get_windows(application); item != nullptr;
         item = item->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
        if (child != nullptr && WEBKIT_IS_WEB_VIEW(child)) {
            apply(WEBKIT_WEB_VIEW(child));
        }
    }
    store();
}

// A level that cannot be kept still holds for this run; the person hears of it once, not on
// every key press.
void PageZoom::store() {
    if (!m_directory) {
        return;
    }
    const std::string file = *m_directory / zoom_file_name;
    const std::string text = zoom_file_text(m_percent);
    GError* raw_error = nullptr;
    if (g_mkdir_with_parents(m_directory->c_str(), 0700) == 0 &&
        g_file_set_contents(file.c_str(), text.data(), static_cast<gssize>(text.size()),
                            &raw_error) == TRUE) {
        return;
    }
    // Null when creating the folder failed, as the write was then not tried; the message comes
    // from errno instead.
    const GErrorPtr error(raw_error);
    if (!m_warned) {
        m_warned = true;
        g_warning("cannot keep the zoom level in %s: %s", file.c_str(),
                  error ? error->message : g_strerror(errno));
    }
}

}  // namespace quillnest::platform::gtk
