#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace quillnest::platform::gtk {

// Answers every download the page offers with the native save dialog, proposing the suggested
// name in the user's Downloads folder; cancelling writes nothing. Under automation a fixed
// destination can stand in for the dialog, which WebDriver cannot drive; it must outlive the
// context.
void handle_downloads(WebKitWebContext* context, std::optional<std::string>& fixed_destination);

}  // namespace quillnest::platform::gtk
