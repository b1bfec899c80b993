#pragma once

#include "app/zoom_level.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

namespace quillnest::platform::gtk {

// The person's page zoom: read from the zoom file once, set on every web view the application
// shows, and written back after each change. The desktop's text scaling needs nothing here:
// WebKit multiplies it into the level by itself.
class PageZoom {
  public:
    // `directory` holds the zoom file; without one the level starts normal and is not kept.
    explicit PageZoom(std::optional<std::filesystem::path> directory);

    void apply(WebKitWebView* view) const;
    void change(GtkApplication* application, ZoomChange change);

  private:
    void store();

    std::optional<std::filesystem::path> m_directory;
    int m_percent = zoom_normal;
    bool m_warned = false;
};

}  // namespace quillnest::platform::gtk
