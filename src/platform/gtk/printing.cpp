#include "platform/gtk/printing.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/page_reply.hpp"

#include <memory>
#include <string>

namespace quillnest::platform::gtk {

namespace {

// A print under way: the page's call waits for its end.
struct PendingPrint {
    ReplyPtr reply;
    GObjectPtr<JSCContext> context;
    GObjectPtr<WebKitPrintOperation> operation;
    bool answered = false;

    void answer(const Reply& answer) {
        if (!answered) {
            answered = true;
            answer_page(reply.get(), context.get(), answer);
        }
    }
};

void on_finished(WebKitPrintOperation* /*operation*/, gpointer data) {
    const std::unique_ptr<PendingPrint> pending(static_cast<PendingPrint*>(data));
    pending->answer(resolved_value({{"printed", true}}));
}

void on_failed(WebKitPrintOperation* /*operation*/, GError* error, gpointer data) {
    auto& pending = *static_cast<PendingPrint*>(data);
    pending.answer(Reply::rejected(std::string("打印失败: ") + error->message));
}

// The dialog runs its own loop until the person answers it, so it is shown from the main loop
// rather than from inside the page's call.
gboolean show_dialog(gpointer data) {
    auto pending = std::unique_ptr<PendingPrint>(static_cast<PendingPrint*>(data));
    GApplication* application = g_application_get_default();
    GtkWindow* window = application != nullptr
                            ? gtk_application_get_active_window(GTK_APPLICATION(application))
                            : nullptr;
    GtkWidget* view = window != nullptr ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
    if (view == nullptr || !WEBKIT_IS_WEB_VIEW(view)) {
        pending->answer(Reply::rejected("打印失败: 窗口不可用"));
        return G_SOURCE_REMOVE;
    }
    pending->operation =
        GObjectPtr<WebKitPrintOperation>(webkit_print_operation_new(WEBKIT_WEB_VIEW(view)));
    WebKitPrintOperation* operation = pending->operation.get();
    if (webkit_print_operation_run_dialog(operation, window) ==
        WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
        pending->answer(resolved_value({{"printed", false}}));
        return G_SOURCE_REMOVE;
    }
    // The pages are drawn and sent from here on; "finished" comes last, after a failure too,
    // and lets the print go.
    g_signal_connect(operation, "failed", G_CALLBACK(on_failed), pending.get());
    g_signal_connect(operation, "finished", G_CALLBACK(on_finished), pending.release());
    return G_SOURCE_REMOVE;
}

}  // namespace

void print_with_dialog(WebKitScriptMessageReply* reply, JSCContext* context) {
    auto pending = std::make_unique<PendingPrint>(
        PendingPrint{.reply = ReplyPtr(webkit_script_message_reply_ref(reply)),
                     .context = GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context))),
                     .operation = GObjectPtr<WebKitPrintOperation>(nullptr),
                     .answered = false});
    g_idle_add(show_dialog, pending.release());
}

}  // namespace quillnest::platform::gtk
