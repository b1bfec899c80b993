/*
 * Blocks on a modal error dialog when the diary database cannot be opened, and returns true only
 * if the person chooses to restore the backup.
 */
#include "app/shell.hpp"

#include <gtk/gtk.h>

namespace quillnest::platform {

namespace {

// Positive values stay clear of GTK's built-in responses, which are negative.
enum Response { Recover = 1, Quit = 2 };

}  // namespace

bool offer_recovery(const std::string& problem, const std::string& backup_time) {
    auto* shell_app = GTK_APPLICATION(g_application_get_default());
    // With no active window the parent is null and the dialog stands alone.
    GtkWindow* parent =
        shell_app != nullptr ? gtk_application_get_active_window(shell_app) : nullptr;
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_NONE, "%s", "无法打开日记数据库");
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog),
        "%s\n\n最新的备份创建于 %s。从备份恢复后，需要输入该备份的主密码。", problem.c_str(),
        backup_time.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "Inkmoss");
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "退出", Quit, "从备份恢复", Recover, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), Recover);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Closing the dialog or pressing Escape gives GTK_RESPONSE_DELETE_EVENT (-4), so it counts as
    // declining.
    return response == Recover;
}

}  // namespace quillnest::platform
