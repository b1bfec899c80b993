#pragma once

#include <webkit2/webkit2.h>

namespace quillnest::platform::gtk {

inline constexpr const char* page_scheme = "app";
inline constexpr const char* page_origin = "app://localhost";

// Serves the page's compiled-in files on app://localhost/, with the content security policy on
// index.html.
void register_page_scheme(WebKitWebContext* context);

}  // namespace quillnest::platform::gtk
