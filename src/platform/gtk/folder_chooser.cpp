/*
 * Builds the folder chooser's request and the JSON answer for its result, leaving the dialog and
 * the reply to ask_with_chooser.
 */
#include "platform/gtk/folder_chooser.hpp"

#include "platform/gtk/native_chooser.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace quillnest::platform::gtk {

std::string chosen_folder_envelope(const std::optional<std::string>& folder) {
    nlohmann::json result = nullptr;
    if (folder) {
        // With an error_code, exists does not throw when the lookup fails; the folder then counts
        // as not started.
        std::error_code ignored;
        const bool started = std::filesystem::exists(
            std::filesystem::path(*folder) / "quillnest-sync" / "diary.json", ignored);
        result = {{"folder", *folder}, {"started", started}};
    }
    // Cancelling gives {"ok":true,"result":null}. A path may hold bytes that are not UTF-8, on
    // which a default dump throws; here U+FFFD takes their place.
    return nlohmann::json{{"ok", true}, {"result", std::move(result)}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void FolderChooser::ask(WebKitScriptMessageReply* reply, JSCContext* context) const {
    ask_with_chooser(
        reply, context,
        {.title = "选择同步文件夹",
         .action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
         .accept_label = "选择",
         .configure =
             [](GtkFileChooser* chooser) { gtk_file_chooser_set_create_folders(chooser, TRUE); },
         .envelope = chosen_folder_envelope},
        m_fixed_folder);
}

}  // namespace quillnest::platform::gtk
