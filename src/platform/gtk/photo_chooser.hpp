#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace quillnest::platform::gtk {

// The page's `choose_photo` call, which only the window has: the native file chooser showing the
// formats a photo may come in, answered with {"path"} or null when cancelled. The page then adds
// the file with `add_photo`, which reads it in the back end, so a large photo never crosses the
// bridge. Under automation a fixed file stands in for the dialog.
class PhotoChooser {
  public:
    explicit PhotoChooser(std::optional<std::string> fixed_file)
        : m_fixed_file(std::move(fixed_file)) {}

    static constexpr const char* command = "choose_photo";

    void ask(WebKitScriptMessageReply* reply, JSCContext* context) const;

  private:
    std::optional<std::string> m_fixed_file;
};

}  // namespace quillnest::platform::gtk
