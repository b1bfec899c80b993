#pragma once

#include "platform/gtk/native_chooser.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest::platform::gtk {

// What stands in for each dialog under automation, which WebDriver cannot drive.
struct ChooserStandIns {
    std::optional<std::string> sync_folder;
    std::optional<std::string> photo_file;
    std::optional<std::string> export_destination;
    std::optional<std::string> import_file;
    std::optional<std::string> import_source;
    std::optional<std::string> markdown_destination;
    std::optional<std::string> pdf_destination;
    // With the PDF's destination, the days its book spans, in place of the dialog's range.
    std::optional<std::string> pdf_from;
    std::optional<std::string> pdf_to;
};

// One of the page's calls that only the window has: it asks the person with the system's file
// chooser and answers with the path, which the back end then reads or writes, so that no photo
// or archive crosses the bridge.
struct WindowChooser {
    std::string_view command;
    ChooserRequest request;
    std::optional<std::string> stand_in;
};

// `choose_sync_folder` ({"folder", "started"}: whether the folder already holds a synced diary),
// `choose_photo`, `choose_archive_destination` (the save dialog proposing `diary_export.zip` in
// the Downloads folder, asking before it replaces a file), `choose_archive`,
// `choose_import_source` (another journal's file, or with a second button the folder the dialog
// shows), `choose_markdown_destination` (as the archive's, proposing `diary_markdown.zip`) and
// `choose_pdf_destination` (proposing `diary.pdf`; under automation {"path", "from"?, "to"?},
// the range standing in for the one a person would choose)
// ({"path"} each); null when cancelled.
std::vector<WindowChooser> window_choosers(ChooserStandIns stand_ins);

// The page's answer for a chosen sync folder, or for none.
Reply chosen_folder(const std::optional<std::string>& folder);

}  // namespace quillnest::platform::gtk
