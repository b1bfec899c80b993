#pragma once

#include <glib-object.h>

#include <memory>

namespace quillnest::platform::gtk {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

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
