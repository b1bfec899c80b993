/*
 * Carries one PDF export at a time from the window's request to a finished file. start makes a
 * private folder and an off-screen view that loads the book layout; that page's calls come back
 * through answer, where book_ready starts the print, and the print's "finished" signal leads to
 * finish. The state of the export lives in m_making, set once start has got everything going.
 * After that, success, failure and cancelling alike go through end, which answers the window and
 * puts off freeing the state until the main loop is idle.
 */
#include "platform/gtk/pdf_book.hpp"

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/page_scheme.hpp"
#include "platform/gtk/pdf_print.hpp"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace quillnest::platform::gtk {

namespace {

// handles accepts exactly these names, so a call added to answer must be added here as well.
constexpr std::array book_calls{"export_pdf_book", "cancel_pdf_book", "book_progress", "book_ready",
                                "book_failed"};

// An optional text argument, or nothing when it is missing, null or not text.
std::optional<std::string> text_of(const nlohmann::json& args, const char* key) {
    if (!args.is_object()) {
        return std::nullopt;
    }
    const auto found = args.find(key);
    if (found == args.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::string escaped(const std::string& text) {
    // With no extra characters allowed, reserved ones and non-ASCII bytes become percent escapes:
    // "a&b" turns into "a%26b" and cannot end its parameter early.
    const GCharPtr escaped(g_uri_escape_string(text.c_str(), nullptr, FALSE));
    return escaped.get();
}

// The page's address for the book: the request after "#book?".
std::string book_address(const nlohmann::json& args, std::string_view paper) {
    std::string address =
        std::string(page_origin) + "/index.html#book?paper=" + escaped(std::string(paper));
    // Missing and empty filters are left out: paper A4 and tag "trip" alone give
    // "#book?paper=A4&tag=trip".
    for (const char* key : {"from", "to", "tag"}) {
        if (const auto value = text_of(args, key); value && !value->empty()) {
            address += std::string("&") + key + "=" + escaped(*value);
        }
    }
    return address;
}

// The file's bytes on the disk before it takes the destination's name.
bool flushed(const std::filesystem::path& file) {
    // fsync works on the file and not on one descriptor's writes, so a fresh read-only descriptor
    // also flushes what the print wrote.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

}  // namespace

// One book on its way: the window's call waits for it.
struct PdfBook::Making {
    // Not owned; the "finished" handler gets back to the book through it.
    PdfBook* book = nullptr;
    ReplyPtr reply;
    GObjectPtr<JSCContext> context;
    std::filesystem::path destination;
    // A folder only this user may enter, beside the destination, where the print is written.
    std::filesystem::path folder;
    const char* paper_name = GTK_PAPER_NAME_A4;
    // Owns the view too, as its child: destroying the window takes the view with it.
    WidgetPtr window;
    // Declared after the window, so it is released before the window and its view are destroyed.
    GObjectPtr<WebKitPrintOperation> operation;
    // Kept from book_ready until the file is in place, when it becomes the window's answer.
    nlohmann::json counts;
    // Set by the "failed" signal, which WebKit follows with "finished"; finish reads it there.
    std::optional<std::string> failure;
    bool answered = false;

    Making() = default;
    // Signal handlers and the idle callback hold this object's address, so it may be neither
    // copied nor moved.
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;
    Making(Making&&) = delete;
    Making& operator=(Making&&) = delete;

    [[nodiscard]] std::filesystem::path partial() const { return folder / "book.pdf"; }

    void answer(const Reply& answer) {
        // The window's call is answered once; later answers are dropped, which lets the destructor
        // serve as a fallback.
        if (!answered) {
            answered = true;
            answer_page(reply.get(), context.get(), answer);
        }
    }

    ~Making() {
        // Handlers go first, so that nothing the print emits while it is torn down reaches a
        // half-destroyed object.
        if (operation) {
            g_signal_handlers_disconnect_matched(operation.get(), G_SIGNAL_MATCH_DATA, 0, 0,
                                                 nullptr, nullptr, this);
        }
        // Nothing of a book that did not reach its name is left behind.
        std::error_code ignored;
        // After a success the PDF has already been renamed out of this folder. The error-code
        // overload reports a failed removal without throwing, which a destructor must not do.
        std::filesystem::remove_all(folder, ignored);
        // Still unanswered when, for instance, the PdfBook is destroyed in the middle of an
        // export.
        if (!answered) {
            answer(Reply::rejected("导出失败: 窗口已关闭"));
        }
    }
};

namespace {

void on_print_failed(WebKitPrintOperation* /*operation*/, GError* error, gpointer data) {
    // The message is copied because the error belongs to the emitter and may be freed after the
    // signal.
    static_cast<PdfBook::Making*>(data)->failure = error->message;
}

}  // namespace

PdfBook::PdfBook(std::function<WebKitWebView*()> make_view,
                 std::function<void(const std::string& script)> tell_window)
    : m_make_view(std::move(make_view)), m_tell_window(std::move(tell_window)) {}

// Defaulted here, where Making is a complete type, as unique_ptr needs for deleting it.
PdfBook::~PdfBook() = default;

bool PdfBook::handles(std::string_view command) {
    return std::ranges::find(book_calls, command) != book_calls.end();
}

void PdfBook::answer(std::string_view command, const nlohmann::json& args,
                     WebKitScriptMessageReply* reply, JSCContext* context) {
    if (command == "export_pdf_book") {
        start(args, reply, context);
        return;
    }
    // The caller gets null at once, whatever the call goes on to do. A call that comes after the
    // book has ended is thus answered and then ignored.
    answer_page(reply, context, resolved_value(nullptr));
    if (!m_making) {
        return;
    }
    if (command == "cancel_pdf_book") {
        cancel();
    } else if (command == "book_progress") {
        // JSON text is also a JavaScript expression, so it can be pasted into the script: 3 of 12
        // gives {"done":3,"total":12}. A missing count is sent as 0.
        m_tell_window(
            "window.dispatchEvent(new CustomEvent('quillnest-book-progress', {detail: " +
            nlohmann::json{{"done", args.value("done", 0)}, {"total", args.value("total", 0)}}
                .dump() +
            "}))");
    } else if (command == "book_ready") {
        print(args);
    } else if (command == "book_failed") {
        end(Reply::rejected("导出失败: " + text_of(args, "reason").value_or("无法排版")));
    }
}

void PdfBook::start(const nlohmann::json& args, WebKitScriptMessageReply* reply,
                    JSCContext* context) {
    if (m_making) {
        answer_page(reply, context, Reply::rejected("导出失败: 另一本PDF正在导出"));
        return;
    }
    const auto path = text_of(args, "path");
    // A missing paper means A4, but an unknown name such as "B5" has no GTK paper and is rejected
    // below.
    const auto paper = text_of(args, "paper").value_or("A4");
    const auto gtk_paper = gtk_paper_named(paper);
    if (!path || path->empty() || !gtk_paper) {
        answer_page(reply, context, Reply::rejected("invalid args"));
        return;
    }
    auto making = std::make_unique<Making>();
    making->book = this;
    making->reply = ReplyPtr(webkit_script_message_reply_ref(reply));
    making->context = GObjectPtr<JSCContext>(JSC_CONTEXT(g_object_ref(context)));
    making->destination = *path;
    making->paper_name = *gtk_paper;
    const std::filesystem::path destination(*path);
    // For /home/a/diary.pdf this is /home/a/.diary.pdf-XXXXXX, and g_mkdtemp_full writes the real
    // name over the X's in place. Being beside the destination lets the later rename stay on one
    // filesystem.
    std::string pattern =
        (destination.parent_path() / ("." + destination.filename().string() + "-XXXXXX")).string();
    if (g_mkdtemp_full(pattern.data(), 0700) == nullptr) {
        making->answer(Reply::rejected("导出失败: 无法写入 " + destination.parent_path().string() +
                                       ": " + std::strerror(errno)));
        return;
    }
    // Set only once the folder exists, so the destructor of a failed start has no folder to
    // remove.
    making->folder = pattern;

    // Never shown: an off-screen window lays the page out at the paper's size without a frame
    // ever reaching the screen.
    GtkWidget* window = gtk_offscreen_window_new();
    making->window.reset(window);
    WebKitWebView* view = m_make_view();
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 1400);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(view, book_address(args, paper).c_str());
    // The load has only been started, and the page's calls arrive through the main loop, so
    // m_making is set before the first one.
    m_making = std::move(making);
}

void PdfBook::print(const nlohmann::json& args) {
    Making& making = *m_making;
    // A repeated book_ready is ignored; one book gets one print.
    if (making.operation) {
        return;
    }
    making.counts = {{"pages", args.value("pages", 0)}, {"entries", args.value("entries", 0)}};
    auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(making.window.get())));

    making.operation = pdf_print(view, making.paper_name, making.partial());
    g_signal_connect(making.operation.get(), "failed", G_CALLBACK(on_print_failed), &making);
    g_signal_connect(making.operation.get(), "finished",
                     G_CALLBACK(+[](WebKitPrintOperation* /*operation*/, gpointer data) {
                         auto& done = *static_cast<Making*>(data);
                         // Once end has let go of this book, m_making no longer points at it and
                         // the signal is ignored.
                         if (done.book->m_making.get() == &done) {
                             done.book->finish();
                         }
                     }),
                     &making);
    webkit_print_operation_print(making.operation.get());
}

// The print is whole: the file takes its name, or the reason it could not is the answer.
void PdfBook::finish() {
    Making& done = *m_making;
    if (done.failure) {
        end(Reply::rejected("导出失败: " + *done.failure));
        return;
    }
    const auto partial = done.partial();
    std::error_code error;
    // Checked in order, stopping at the first failure: the file exists, its mode becomes 0600, its
    // bytes reach the disk. This happens before the rename, so the destination's name never shows
    // a file that failed one of them.
    if (!std::filesystem::is_regular_file(partial, error) ||
        ::chmod(partial.c_str(), S_IRUSR | S_IWUSR) != 0 || !flushed(partial)) {
        end(Reply::rejected("导出失败: PDF 没有写完"));
        return;
    }
    // Replaces an existing file in one step; if it fails, the old file stays and the partial one
    // goes with its folder.
    std::filesystem::rename(partial, done.destination, error);
    if (error) {
        end(Reply::rejected("导出失败: 无法写入 " + done.destination.string() + ": " +
                            error.message()));
        return;
    }
    end(resolved_value(done.counts));
}

void PdfBook::cancel() {
    // Taking the view away stops its print at once; no file is left.
    end(resolved_value(nullptr));
}

// The window is answered first. Releasing m_making then leaves it null, so a new export may start
// before the old one has been freed.
void PdfBook::end(const Reply& answer) {
    if (!m_making) {
        return;
    }
    m_making->answer(answer);
    // The object outlives this call, and the PdfBook might not outlive the object, so no signal
    // may follow the book pointer from here on.
    if (m_making->operation) {
        g_signal_handlers_disconnect_matched(m_making->operation.get(), G_SIGNAL_MATCH_DATA, 0, 0,
                                             nullptr, nullptr, m_making.get());
    }
    // The view and its print go once the signal that ended them has returned.
    g_idle_add(
        +[](gpointer data) {
            // Frees the book and, through its destructor, the folder. G_SOURCE_REMOVE keeps this
            // to a single run; a second would free it again.
            const std::unique_ptr<Making> gone(static_cast<Making*>(data));
            return G_SOURCE_REMOVE;
        },
        m_making.release());
}

}  // namespace quillnest::platform::gtk
