#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace quillnest::platform::gtk {

// The page's `choose_sync_folder` call, which only the window has: the native folder chooser,
// answered with {"folder", "started"} (whether the folder already holds another device's sync
// data) or null when cancelled. Under automation a fixed folder can stand in for the dialog,
// which WebDriver cannot drive.
class FolderChooser {
  public:
    explicit FolderChooser(std::optional<std::string> fixed_folder)
        : m_fixed_folder(std::move(fixed_folder)) {}

    static constexpr const char* command = "choose_sync_folder";

    // Asks over the app's window and answers through `reply`, with a value of `context`, once
    // the person has chosen.
    void ask(WebKitScriptMessageReply* reply, JSCContext* context) const;

  private:
    std::optional<std::string> m_fixed_folder;
};

// The envelope the page receives for a chosen folder, or for none.
std::string chosen_folder_envelope(const std::optional<std::string>& folder);

}  // namespace quillnest::platform::gtk
