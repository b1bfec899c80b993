#include "platform/gtk/folder_chooser.hpp"

#include "platform/gtk/gobject_ptr.hpp"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>

namespace quillnest::platform::gtk {

namespace {

struct ReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const {
        webkit_script_message_reply_unref(reply);
    }
};
using ReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

struct Pending {
    ReplyPtr reply;
    GObjectPtr<JSCContext> context;
    GObjectPtr<GtkFileChooserNative> dialog;
};

void answer(WebKitScriptMessageReply* reply, JSCContext* context,
            const std::optional<std::string>& folder) {
    const std::string envelope = chosen_folder_envelope(folder);
    JSCValue* value = jsc_value_new_string(context, envelope.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

void on_response(GtkNativeDialog* /*dialog*/, gint response, gpointer data) {
    const std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    std::optional<std::string> folder;
    if (response == GTK_RESPONSE_ACCEPT) {
        gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(pending->dialog.get()));
        if (chosen != nullptr) {
            folder = chosen;
            g_free(chosen);
        }
    }
    answer(pending->reply.get(), pending->context.get(), folder);
}

}  // namespace

std::string chosen_folder_envelope(const std::optional<std::string>& folder) {
    nlohmann::json result = nullptr;
    if (folder) {
        std::error_code ignored;
        const bool started = std::filesystem::exists(
            std::filesystem::path(*folder) / "quillnest-sync" / "diary.json", ignored);
        result = {{"folder", *folder}, {"started", started}};
    }
    return nlohmann::json{{"ok", true}, {"result", std::move(result)}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void FolderChooser::ask(WebKitScriptMessageReply* reply, JSCContext* context) const {
    if (m_fixed_folder) {
        answer(reply, context, m_fixed_folder);
        return;
    }
    GApplication* application = g_application_get_default();
    GtkWindow* window = application != nullptr
                            ? gtk_application_get_active_window(GTK_APPLICATION(application))
                            : nullptr;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        "选择同步文件夹", window, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "选择", "取消");
    gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    auto pending = std::make_unique<Pending>(
        Pending{.reply = ReplyPtr(webkit_script_message_reply_ref(reply)),
                .context = GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context))),
                .dialog = GObjectPtr<GtkFileChooserNative>(dialog)});
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending.release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace quillnest::platform::gtk
