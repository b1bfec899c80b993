// The PDF book's floor: a web view that is never shown loads one HTML document, the book's entries
// written plainly with nothing laid out by script, and prints it to a PDF on the book's paper with
// the book's own print settings (`platform/gtk/pdf_print`).
//
//   print_floor <html file> <pdf file> <A4|A5|Letter>
//
// Prints "floor_ms=<from the view's making to the PDF's print finished>".

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/pdf_print.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using quillnest::platform::gtk::GCharPtr;
using quillnest::platform::gtk::GObjectPtr;
using Clock = std::chrono::steady_clock;

struct Run {
    const char* pdf;
    const char* paper;
    Clock::time_point began;
    bool failed = false;
    GObjectPtr<WebKitPrintOperation> operation{nullptr};
};

void on_finished(WebKitPrintOperation* /*operation*/, gpointer data) {
    const auto& run = *static_cast<Run*>(data);
    const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - run.began);
    if (!run.failed) {
        std::printf("floor_ms=%.1f\n", elapsed.count());
    }
    gtk_main_quit();
}

void on_failed(WebKitPrintOperation* /*operation*/, GError* error, gpointer data) {
    static_cast<Run*>(data)->failed = true;
    std::fprintf(stderr, "print failed: %s\n", error->message);
}

void print(WebKitWebView* view, Run& run) {
    run.operation = quillnest::platform::gtk::pdf_print(
        view, quillnest::platform::gtk::gtk_paper_named(run.paper).value_or(GTK_PAPER_NAME_A4),
        run.pdf);
    g_signal_connect(run.operation.get(), "failed", G_CALLBACK(on_failed), &run);
    g_signal_connect(run.operation.get(), "finished", G_CALLBACK(on_finished), &run);
    webkit_print_operation_print(run.operation.get());
}

void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_FINISHED) {
        print(view, *static_cast<Run*>(data));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: print_floor <html file> <pdf file> <A4|A5|Letter>\n");
        return 2;
    }
    gtk_init(&argc, &argv);
    Run run{
        .pdf = argv[2], .paper = argv[3], .began = Clock::now(), .failed = false, .operation = {}};
    GtkWidget* window = gtk_offscreen_window_new();
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 1400);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load), &run);
    const GCharPtr uri(g_filename_to_uri(argv[1], nullptr, nullptr));
    webkit_web_view_load_uri(view, uri.get());
    gtk_main();
    gtk_widget_destroy(window);
    return run.failed ? 1 : 0;
}
