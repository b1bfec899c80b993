// The floor for the app's start and memory: the least a WebKitGTK window can be. One window of
// the app's size, one web view, an empty page from a custom scheme, nothing else.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {

constexpr int window_width = 960;
constexpr int window_height = 680;
constexpr const char* empty_page =
    "<!doctype html><html><head><meta charset=\"utf-8\"></head><body></body></html>";

void serve(WebKitURISchemeRequest* request, gpointer /*unused*/) {
    GInputStream* stream = g_memory_input_stream_new_from_data(
        empty_page, static_cast<gssize>(std::strlen(empty_page)), nullptr);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(std::strlen(empty_page)),
                                     "text/html");
    g_object_unref(stream);
}

void activate(GtkApplication* application, gpointer /*unused*/) {
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_default_size(GTK_WINDOW(window), window_width, window_height);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "bench", serve, nullptr, nullptr);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/index.html");
    gtk_widget_show_all(window);
}

}  // namespace

int main(int argc, char** argv) {
    GtkApplication* application =
        gtk_application_new("cn.tessaloft.quillnest.benchfloor", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(activate), nullptr);
    const int status = g_application_run(G_APPLICATION(application), argc, argv);
    g_object_unref(application);
    return status;
}
