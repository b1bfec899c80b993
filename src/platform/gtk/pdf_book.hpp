#pragma once

#include "platform/gtk/page_reply.hpp"

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillnest::platform::gtk {

// Makes a PDF book of the diary in a web view that is never shown, so that the window neither
// flickers nor changes: the view loads the page's book layout (`#book?…`), which reads the
// entries through the same commands, lays them out on pages and says when it is ready; the view
// is then printed to a file in a private folder beside the destination, which is renamed onto it
// once whole, mode 0600, since it holds the diary in plain text. One book at a time.
class PdfBook {
  public:
    // `make_view` gives a web view on the page's own context and bridge; `tell_window` runs a
    // script in the window's page, for the progress it shows.
    PdfBook(std::function<WebKitWebView*()> make_view,
            std::function<void(const std::string& script)> tell_window);
    PdfBook(const PdfBook&) = delete;
    PdfBook& operator=(const PdfBook&) = delete;
    PdfBook(PdfBook&&) = delete;
    PdfBook& operator=(PdfBook&&) = delete;
    ~PdfBook();

    // Whether `command` is one of the book's calls, which `answer` then takes.
    static bool handles(std::string_view command);
    // `export_pdf_book {"path", "from"?, "to"?, "tag"?, "paper"}` from the window, answered once
    // the file is in place ({"pages", "entries"}), or null once cancelled; `cancel_pdf_book`;
    // and the book view's `book_progress`, `book_ready` and `book_failed`.
    void answer(std::string_view command, const nlohmann::json& args,
                WebKitScriptMessageReply* reply, JSCContext* context);

    struct Making;

  private:
    void start(const nlohmann::json& args, WebKitScriptMessageReply* reply, JSCContext* context);
    void print(const nlohmann::json& args);
    void finish();
    void end(const Reply& answer);
    void cancel();

    std::function<WebKitWebView*()> m_make_view;
    std::function<void(const std::string&)> m_tell_window;
    std::unique_ptr<Making> m_making;
};

}  // namespace quillnest::platform::gtk
