#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace quillnest::platform::gtk {

// The page's two calls for archives, which only the window has: `choose_archive_destination`,
// the native save dialog proposing `diary_export.zip` in the Downloads folder (it asks before
// replacing a file), and `choose_archive`, the native open dialog showing ZIP files. Each is
// answered with {"path"} or null when cancelled; the back end then writes or reads the file, so an
// archive never crosses the bridge. Under automation fixed paths stand in for the dialogs.
class ArchiveChooser {
  public:
    ArchiveChooser(std::optional<std::string> fixed_destination,
                   std::optional<std::string> fixed_archive)
        : m_fixed_destination(std::move(fixed_destination)),
          m_fixed_archive(std::move(fixed_archive)) {}

    static constexpr const char* destination_command = "choose_archive_destination";
    static constexpr const char* archive_command = "choose_archive";

    void ask_destination(WebKitScriptMessageReply* reply, JSCContext* context) const;
    void ask_archive(WebKitScriptMessageReply* reply, JSCContext* context) const;

  private:
    std::optional<std::string> m_fixed_destination;
    std::optional<std::string> m_fixed_archive;
};

}  // namespace quillnest::platform::gtk
