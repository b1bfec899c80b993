// The floors for the app's start and memory: the least a WebKitGTK window can be. One window of
// the app's size, one web view, a page from a custom scheme, nothing else.
//
//   min_window            an empty page
//   min_window <folder>   the files of <folder>, index.html first: the app's built page with its
//                         scripts taken out, so that the window draws what the app's first frame
//                         draws from markup and stylesheet alone
//
// The files are read before the window is made, as the app has its page in memory from the
// start, and are served as they are.

#include "platform/gtk/gobject_ptr.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr int window_width = 960;
constexpr int window_height = 680;
constexpr std::string_view empty_page =
    "<!doctype html><html><head><meta charset=\"utf-8\"></head><body></body></html>";

using quillnest::platform::gtk::GErrorPtr;
using quillnest::platform::gtk::GObjectPtr;

// Each file by its path in the address ("/index.html"); kept for the whole run, so the streams
// that serve them borrow the bytes.
using Page = std::map<std::string, std::string, std::less<>>;

Page read_page(const std::filesystem::path& folder) {
    Page page;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::string address = "/";
        address += entry.path().lexically_relative(folder).generic_string();
        std::ifstream file(entry.path(), std::ios::binary);
        page.emplace(std::move(address), std::string(std::istreambuf_iterator<char>(file), {}));
    }
    return page;
}

const char* content_type(std::string_view path) {
    if (path.ends_with(".html")) {
        return "text/html";
    }
    if (path.ends_with(".css")) {
        return "text/css";
    }
    return "application/octet-stream";
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
    const Page& page = *static_cast<const Page*>(data);
    const char* requested = webkit_uri_scheme_request_get_path(request);
    std::string_view path = requested != nullptr ? requested : "";
    if (path.empty() || path == "/") {
        path = "/index.html";
    }
    const auto found = page.find(path);
    if (found == page.end()) {
        const GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    const std::string& bytes = found->second;
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(
        bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
    webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(bytes.size()),
                                     content_type(path));
}

void activate(GtkApplication* application, gpointer page) {
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_default_size(GTK_WINDOW(window), window_width, window_height);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "bench", serve, page, nullptr);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/index.html");
    gtk_widget_show_all(window);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: min_window [page folder]\n";
        return 2;
    }
    Page page = argc == 2 ? read_page(argv[1]) : Page{{"/index.html", std::string(empty_page)}};
    if (!page.contains("/index.html")) {
        std::cerr << "min_window: no index.html in " << argv[1] << '\n';
        return 1;
    }
    const GObjectPtr<GtkApplication> application(
        gtk_application_new("cn.tessaloft.quillnest.benchfloor", G_APPLICATION_NON_UNIQUE));
    g_signal_connect(application.get(), "activate", G_CALLBACK(activate), &page);
    // The folder is this program's own argument, not a file for GApplication to open.
    return g_application_run(G_APPLICATION(application.get()), 1, argv);
}
