#pragma once

#include <glib-object.h>
#include <gtk/gtk.h>

#include <memory>

namespace quillnest::platform::gtk {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct WidgetDestroy {
    void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
};

// A toplevel GTK owns until it is destroyed, not a reference of ours.
using WidgetPtr = std::unique_ptr<GtkWidget, WidgetDestroy>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

// Owns a string GLib allocated.
using GCharPtr = std::unique_ptr<gchar, GFree>;

}  // namespace quillnest::platform::gtk
