#pragma once

#include "platform/gtk/gobject_ptr.hpp"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillnest::platform::gtk {

// GTK's name for a paper the book is printed on ("A4", "A5", "Letter"), or nothing for another.
std::optional<const char*> gtk_paper_named(std::string_view paper);

// A print of the view straight to a PDF file, on `gtk_paper` in portrait with no margins (the
// page boxes carry their own), through GTK's file printer. Printed once the caller has connected
// its signals and called `webkit_print_operation_print`.
GObjectPtr<WebKitPrintOperation> pdf_print(WebKitWebView* view, const char* gtk_paper,
                                           const std::filesystem::path& file);

}  // namespace quillnest::platform::gtk
