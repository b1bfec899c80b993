/*
 * Maps the page's paper names to GTK's and prepares a WebKit print of a view into a PDF file.
 * pdf_print does not start the operation: the caller connects its signals first and then prints.
 */
#include "platform/gtk/pdf_print.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace quillnest::platform::gtk {

namespace {

// Names are matched exactly, case included: "A5" is found, "a5" is not.
constexpr std::array<std::pair<std::string_view, const char*>, 3> papers{{
    {"A4", GTK_PAPER_NAME_A4},
    {"A5", GTK_PAPER_NAME_A5},
    {"Letter", GTK_PAPER_NAME_LETTER},
}};

}  // namespace

std::optional<const char*> gtk_paper_named(std::string_view paper) {
    // The projection compares each pair's first member, the page's name, with the one asked for.
    const auto* named = std::ranges::find(papers, paper, &decltype(papers)::value_type::first);
    if (named == papers.end()) {
        return std::nullopt;
    }
    return named->second;
}

GObjectPtr<WebKitPrintOperation> pdf_print(WebKitWebView* view, const char* gtk_paper,
                                           const std::filesystem::path& file) {
    const GObjectPtr<GtkPageSetup> setup(gtk_page_setup_new());
    GtkPaperSize* paper = gtk_paper_size_new(gtk_paper);
    gtk_page_setup_set_paper_size(setup.get(), paper);
    // The page setup has made its own copy, so this one is freed here.
    gtk_paper_size_free(paper);
    gtk_page_setup_set_orientation(setup.get(), GTK_PAGE_ORIENTATION_PORTRAIT);
    // The four setters share one signature, so a loop can set each margin to zero.
    for (const auto set : {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin,
                           gtk_page_setup_set_left_margin, gtk_page_setup_set_right_margin}) {
        set(setup.get(), 0, GTK_UNIT_MM);
    }
    const GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
    // The file printer is known by its name in the desktop's language.
    gtk_print_settings_set_printer(settings.get(), g_dgettext("gtk30", "Print to File"));
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    // The print setting takes a URI, not a path, and GLib makes one only from an absolute path.
    const GCharPtr uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());

    // The operation takes its own references to the setup and settings, so the local ones may go
    // on return.
    GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(view));
    webkit_print_operation_set_page_setup(operation.get(), setup.get());
    webkit_print_operation_set_print_settings(operation.get(), settings.get());
    return operation;
}

}  // namespace quillnest::platform::gtk
