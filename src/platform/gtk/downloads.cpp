/*
 * Settles where a download is written, starting from the web context's "download-started" signal.
 * Without a fixed destination, ask_destination shows a save dialog and returns at once, and
 * on_dialog_response later names the file or cancels. With one, use_fixed_destination decides on
 * the spot. The choice between the two is made when handle_downloads runs and travels as the
 * signal's data pointer, null meaning the dialog.
 */
#include "platform/gtk/downloads.hpp"

#include "platform/gtk/gobject_ptr.hpp"

#include <gtk/gtk.h>

#include <memory>

namespace quillnest::platform::gtk {

namespace {

// Where a save is proposed: the XDG Downloads folder, else the home folder.
const char* downloads_folder() {
    // GLib gives null when the desktop has no Downloads folder configured.
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    return folder != nullptr ? folder : g_get_home_dir();
}

// Keeps the download and the dialog alive after ask_destination has returned; freeing it drops
// both references.
struct Pending {
    GObjectPtr<WebKitDownload> download;
    GObjectPtr<GtkFileChooserNative> dialog;
};

void on_dialog_response(GtkNativeDialog* /*dialog*/, gint response, gpointer data) {
    // Takes back what ask_destination released to the signal, so the cancel and the accept path
    // both free it on return.
    const std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    if (response != GTK_RESPONSE_ACCEPT) {
        webkit_download_cancel(pending->download.get());
        return;
    }
    gchar* uri = gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(pending->dialog.get()));
    // The dialog has already asked before replacing an existing file.
    webkit_download_set_allow_overwrite(pending->download.get(), TRUE);
    webkit_download_set_destination(pending->download.get(), uri);
    g_free(uri);
}

gboolean ask_destination(WebKitDownload* download, gchar* suggested_name, gpointer /*unused*/) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    // A view outside a window is its own toplevel, so the type check below then leaves the dialog
    // without a parent.
    GtkWidget* top = view != nullptr ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new("导出数据", GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                                    GTK_FILE_CHOOSER_ACTION_SAVE, "保存", "取消");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, downloads_folder());
    gtk_file_chooser_set_current_name(chooser, suggested_name);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);

    // The download gets a reference of its own, while the dialog's creation reference is simply
    // taken over.
    auto pending = std::make_unique<Pending>(
        Pending{GObjectPtr<WebKitDownload>(WEBKIT_DOWNLOAD(g_object_ref(download))),
                GObjectPtr<GtkFileChooserNative>(dialog)});
    g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), pending.release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    // TRUE tells WebKit that the destination is being handled, here by the response still to come.
    return TRUE;
}

gboolean use_fixed_destination(WebKitDownload* download, gchar* /*suggested_name*/, gpointer data) {
    const auto* path = static_cast<const std::string*>(data);
    gchar* uri = g_filename_to_uri(path->c_str(), nullptr, nullptr);
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
}

void on_download_started(WebKitWebContext* /*context*/, WebKitDownload* download, gpointer data) {
    if (data != nullptr) {
        g_signal_connect(download, "decide-destination", G_CALLBACK(use_fixed_destination), data);
    } else {
        g_signal_connect(download, "decide-destination", G_CALLBACK(ask_destination), nullptr);
    }
}

}  // namespace

void handle_downloads(WebKitWebContext* context, std::optional<std::string>& fixed_destination) {
    gpointer destination = fixed_destination ? &*fixed_destination : nullptr;
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), destination);
}

}  // namespace quillnest::platform::gtk
