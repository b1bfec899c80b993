#pragma once

#include "app/shell.hpp"

#include <webkit2/webkit2.h>

namespace quillnest::platform::gtk {

inline constexpr const char* page_scheme = "app";
inline constexpr const char* page_origin = "app://localhost";

// Serves the page's compiled-in files on app://localhost/, with the content security policy on
// index.html, and the diary's photos under /media/ from `media`, which must outlive the context.
using MediaSource = std::function<std::optional<ServedFile>(std::string_view path_and_query)>;
void register_page_scheme(WebKitWebContext* context, const MediaSource& media);

}  // namespace quillnest::platform::gtk
