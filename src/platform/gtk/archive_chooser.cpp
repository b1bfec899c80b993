/*
 * Describes the two archive dialogs and leaves the asking to ask_with_chooser. Each call passes
 * the title, action, button label, a function that sets up the chooser and the answer's envelope,
 * along with the fixed path for that direction.
 */
#include "platform/gtk/archive_chooser.hpp"

#include "platform/gtk/native_chooser.hpp"

namespace quillnest::platform::gtk {

namespace {

constexpr const char* proposed_name = "diary_export.zip";

void show_archives_only(GtkFileChooser* chooser) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "含图片的导出文件（ZIP）");
    // The rules add up: a file is shown if its type or either pattern matches. Patterns heed case,
    // hence both spellings.
    gtk_file_filter_add_mime_type(filter, "application/zip");
    gtk_file_filter_add_pattern(filter, "*.zip");
    gtk_file_filter_add_pattern(filter, "*.ZIP");
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
}

void propose_destination(GtkFileChooser* chooser) {
    show_archives_only(chooser);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // GLib returns null when no Downloads folder is configured, and the dialog then keeps its own
    // starting folder. The string belongs to GLib and is not freed here.
    if (const gchar* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
        downloads != nullptr) {
        gtk_file_chooser_set_current_folder(chooser, downloads);
    }
    // Sets only the text of the name field, so the file need not exist; GTK offers this for save
    // dialogs, which is why the open dialog uses show_archives_only alone.
    gtk_file_chooser_set_current_name(chooser, proposed_name);
}

}  // namespace

void ArchiveChooser::ask_destination(WebKitScriptMessageReply* reply, JSCContext* context) const {
    ask_with_chooser(reply, context,
                     {.title = "导出数据（含图片）",
                      .action = GTK_FILE_CHOOSER_ACTION_SAVE,
                      .accept_label = "导出",
                      .configure = propose_destination,
                      .envelope = chosen_file_envelope},
                     m_fixed_destination);
}

void ArchiveChooser::ask_archive(WebKitScriptMessageReply* reply, JSCContext* context) const {
    ask_with_chooser(reply, context,
                     {.title = "导入数据（含图片）",
                      .action = GTK_FILE_CHOOSER_ACTION_OPEN,
                      .accept_label = "导入",
                      .configure = show_archives_only,
                      .envelope = chosen_file_envelope},
                     m_fixed_archive);
}

}  // namespace quillnest::platform::gtk
