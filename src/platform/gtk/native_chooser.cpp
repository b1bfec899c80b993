#include "platform/gtk/native_chooser.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/page_reply.hpp"

#include <nlohmann/json.hpp>

#include <memory>

namespace quillnest::platform::gtk {

namespace {

struct PendingChoice {
    ReplyPtr reply;
    GObjectPtr<JSCContext> context;
    GObjectPtr<GtkFileChooserNative> dialog;
    std::function<Reply(const std::optional<std::string>&)> answer;
};

void on_response(GtkNativeDialog* /*dialog*/, gint response, gpointer data) {
    const std::unique_ptr<PendingChoice> pending(static_cast<PendingChoice*>(data));
    std::optional<std::string> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(pending->dialog.get()));
        if (path != nullptr) {
            chosen = path;
            g_free(path);
        }
    }
    answer_page(pending->reply.get(), pending->context.get(), pending->answer(chosen));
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
    GApplication* application = g_application_get_default();
    GtkWindow* window = application != nullptr
                            ? gtk_application_get_active_window(GTK_APPLICATION(application))
                            : nullptr;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        request.title, window, request.action, request.accept_label, "取消");
    if (request.configure) {
        request.configure(GTK_FILE_CHOOSER(dialog));
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    auto pending = std::make_unique<PendingChoice>(
        PendingChoice{.reply = ReplyPtr(webkit_script_message_reply_ref(reply)),
                      .context = GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context))),
                      .dialog = GObjectPtr<GtkFileChooserNative>(dialog),
                      .answer = request.answer});
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending.release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace quillnest::platform::gtk
