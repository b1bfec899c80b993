#pragma once

#include "app/dispatch.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

namespace quillnest::platform::gtk {

// One of the window's own calls that asks the person with the system's file chooser.
struct ChooserRequest {
    const char* title;
    GtkFileChooserAction action;
    const char* accept_label;
    // Sets up the dialog further (filters, folder creation) before it shows.
    std::function<void(GtkFileChooser*)> configure;
    // The page's answer for the chosen path, or for none when cancelled.
    std::function<Reply(const std::optional<std::string>&)> answer;
    // A second way to accept, for a call that takes a file or a folder: the button of this label
    // takes the folder selected in the dialog, else the folder it shows. The system's own dialog
    // cannot carry a button of the app's, so such a request is asked with GTK's dialog instead.
    const char* folder_label;
};

// The page's answer for a chosen file, {"path"}, or null for none.
Reply chosen_file(const std::optional<std::string>& file);

// Shows the chooser over the app's window and answers through `reply`, with a value of
// `context`, once the person has chosen; `fixed` stands in for the dialog under automation,
// which WebDriver cannot drive.
void ask_with_chooser(WebKitScriptMessageReply* reply, JSCContext* context,
                      const ChooserRequest& request, const std::optional<std::string>& fixed);

}  // namespace quillnest::platform::gtk
