/*
 * Asks the person for a file or folder and answers the page's call with the outcome.
 * ask_with_chooser takes one of three ways: a fixed path answered at once, GTK's own dialog when
 * the request has a folder button, or else the native chooser. Both dialogs return to the main
 * loop before a choice is made, so what the answer needs waits in a heap-allocated struct that
 * travels as the "response" signal's data; the handler takes it back, answers and frees it.
 */
#include "platform/gtk/native_chooser.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/page_reply.hpp"

#include <nlohmann/json.hpp>

#include <memory>

namespace quillnest::platform::gtk {

namespace {

// Holds references of its own to the reply and the context, since the call that brought them has
// returned by the time the person chooses.
struct PendingChoice {
    ReplyPtr reply;
    GObjectPtr<JSCContext> context;
    GObjectPtr<GtkFileChooserNative> dialog;
    std::function<Reply(const std::optional<std::string>&)> answer;
};

void on_response(GtkNativeDialog* /*dialog*/, gint response, gpointer data) {
    // Takes back the pointer released when the signal was connected, so the references and the
    // dialog go when this handler returns.
    const std::unique_ptr<PendingChoice> pending(static_cast<PendingChoice*>(data));
    std::optional<std::string> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(pending->dialog.get()));
        // An accepted choice with no local path gives null here, and the page then gets the same
        // answer as for a cancel.
        if (path != nullptr) {
            chosen = path;
            g_free(path);
        }
    }
    answer_page(pending->reply.get(), pending->context.get(), pending->answer(chosen));
}

// The response of the folder button; GTK's own responses are all below zero.
constexpr gint folder_response = 1;

struct PendingDialogChoice {
    ReplyPtr reply;
    GObjectPtr<JSCContext> context;
    WidgetPtr dialog;
    std::function<Reply(const std::optional<std::string>&)> answer;
};

std::optional<std::string> filename_of(gchar* owned) {
    const GCharPtr path(owned);
    if (!path) {
        return std::nullopt;
    }
    return std::string(path.get());
}

// A folder selected in the list is the one meant; with a file or nothing selected, the folder
// the dialog shows.
std::optional<std::string> folder_chosen_in(GtkFileChooser* chooser) {
    if (auto selected = filename_of(gtk_file_chooser_get_filename(chooser));
        selected && g_file_test(selected->c_str(), G_FILE_TEST_IS_DIR)) {
        return selected;
    }
    return filename_of(gtk_file_chooser_get_current_folder(chooser));
}

void on_folder_dialog_response(GtkDialog* /*dialog*/, gint response, gpointer data) {
    // The dialog is destroyed with this struct, after the page has its answer. The chooser below
    // is borrowed from it. Closing the dialog by its frame also arrives here, matches neither
    // branch and counts as no choice.
    const std::unique_ptr<PendingDialogChoice> pending(static_cast<PendingDialogChoice*>(data));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(pending->dialog.get());
    std::optional<std::string> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        chosen = filename_of(gtk_file_chooser_get_filename(chooser));
    } else if (response == folder_response) {
        chosen = folder_chosen_in(chooser);
    }
    answer_page(pending->reply.get(), pending->context.get(), pending->answer(chosen));
}

// Null when there is no default application or no active window; the dialog then opens without a
// parent.
GtkWindow* app_window() {
    GApplication* application = g_application_get_default();
    return application != nullptr ? gtk_application_get_active_window(GTK_APPLICATION(application))
                                  : nullptr;
}

// GTK's own dialog, for a request with a folder button. Tab reaches every button and the folder
// button's label carries a mnemonic, so a keyboard alone takes a file (Enter on it), the folder
// (Alt and the mnemonic's letter) or neither (Escape).
void ask_with_dialog(WebKitScriptMessageReply* reply, JSCContext* context,
                     const ChooserRequest& request) {
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(request.title, app_window(), request.action, nullptr, nullptr);
    auto pending = std::make_unique<PendingDialogChoice>(
        PendingDialogChoice{.reply = ReplyPtr(webkit_script_message_reply_ref(reply)),
                            .context = GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context))),
                            .dialog = WidgetPtr(dialog),
                            .answer = request.answer});
    gtk_dialog_add_button(GTK_DIALOG(dialog), "取消", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), request.folder_label, folder_response);
    gtk_dialog_add_button(GTK_DIALOG(dialog), request.accept_label, GTK_RESPONSE_ACCEPT);
    // GTK looks for a button that already has this response, so the accept button must be added
    // first.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    if (request.configure) {
        request.configure(GTK_FILE_CHOOSER(dialog));
    }
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_folder_dialog_response), pending.release());
    gtk_widget_show(dialog);
}

}  // namespace

Reply chosen_file(const std::optional<std::string>& file) {
    nlohmann::json result = nullptr;
    if (file) {
        result = {{"path", *file}};
    }
    return resolved_value(result);
}

void ask_with_chooser(WebKitScriptMessageReply* reply, JSCContext* context,
                      const ChooserRequest& request, const std::optional<std::string>& fixed) {
    if (fixed) {
        answer_page(reply, context, request.answer(fixed));
        return;
    }
    if (request.folder_label != nullptr) {
        ask_with_dialog(reply, context, request);
        return;
    }
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        request.title, app_window(), request.action, request.accept_label, "取消");
    if (request.configure) {
        request.configure(GTK_FILE_CHOOSER(dialog));
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // A native chooser is not a widget that GTK keeps alive: the reference from its constructor is
    // ours, and without this struct holding it the dialog would not last until the response.
    auto pending = std::make_unique<PendingChoice>(
        PendingChoice{.reply = ReplyPtr(webkit_script_message_reply_ref(reply)),
                      .context = GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context))),
                      .dialog = GObjectPtr<GtkFileChooserNative>(dialog),
                      .answer = request.answer});
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending.release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace quillnest::platform::gtk
