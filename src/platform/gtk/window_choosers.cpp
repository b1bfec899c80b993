/*
 * Builds the table that ties a page command to a system file dialog. One set of helpers takes a
 * GtkFileChooser and sets its filters, starting folder and proposed name; another turns an
 * optional path into the Reply for the page. Nothing here opens a dialog: window_choosers stores
 * the helpers as callbacks in the requests and moves the automation values out of its argument. A
 * path that is absent stands for a cancelled dialog on the answering side.
 */
#include "platform/gtk/window_choosers.hpp"

#include "platform/gtk/page_reply.hpp"
#include "sync/sync_folder.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <utility>

namespace quillnest::platform::gtk {

namespace {

// By type where the system knows it, and by name for files it does not.
constexpr std::array photo_types{"image/jpeg", "image/png",  "image/webp",
                                 "image/heic", "image/heif", "image/gif"};
// Filter patterns are case-sensitive, so both spellings are listed. A mixed one such as
// "Photo.Jpg" matches no pattern and is shown through its MIME type alone.
constexpr std::array photo_names{"*.jpg", "*.jpeg", "*.png", "*.webp", "*.heic", "*.heif", "*.gif",
                                 "*.JPG", "*.JPEG", "*.PNG", "*.WEBP", "*.HEIC", "*.HEIF", "*.GIF"};

// The proposed names carry their extension because the helpers below set them as they stand and
// append nothing.
constexpr const char* proposed_archive_name = "diary_export.zip";
constexpr const char* proposed_markdown_name = "diary_markdown.zip";
constexpr const char* proposed_pdf_name = "diary.pdf";

// The files other journals export: archives and JSON, a mood tracker's CSV, Markdown and text.
// A folder of them (a data folder, an unpacked export) is taken with the folder button.
constexpr std::array journal_names{"*.zip", "*.json", "*.csv", "*.md", "*.markdown", "*.txt",
                                   "*.ZIP", "*.JSON", "*.CSV", "*.MD", "*.MARKDOWN", "*.TXT"};

void show_photos_only(GtkFileChooser* chooser) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "图片（JPEG、PNG、WebP、HEIC、GIF）");
    // The rules of one filter are alternatives: a file is shown as soon as one of them matches.
    // "IMG_1.HEIC" on a system that does not know the type still appears, through "*.HEIC".
    for (const char* type : photo_types) {
        gtk_file_filter_add_mime_type(filter, type);
    }
    for (const char* name : photo_names) {
        gtk_file_filter_add_pattern(filter, name);
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
}

// Shared by the archive and the Markdown dialogs, which differ in the label a person sees. GTK
// copies `name`, so it need not outlive the call.
void show_zip_files(GtkFileChooser* chooser, const char* name) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, name);
    gtk_file_filter_add_mime_type(filter, "application/zip");
    gtk_file_filter_add_pattern(filter, "*.zip");
    gtk_file_filter_add_pattern(filter, "*.ZIP");
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
}

// Fixes the label, which leaves the one-argument form that `configure` is given. It serves the
// import dialog directly and the export dialog through propose_archive_destination.
void show_archives_only(GtkFileChooser* chooser) {
    show_zip_files(chooser, "含图片的导出文件（ZIP）");
}

// The journal files first, and every file too: a journal's export may carry a name of its own.
void show_journal_files(GtkFileChooser* chooser) {
    GtkFileFilter* journals = gtk_file_filter_new();
    gtk_file_filter_set_name(journals, "日记导出（ZIP、JSON、CSV、Markdown、文本）");
    for (const char* name : journal_names) {
        gtk_file_filter_add_pattern(journals, name);
    }
    // With no filter set yet, GTK puts the first one added in force. Adding `everything` before
    // this one would open the dialog on all files.
    gtk_file_chooser_add_filter(chooser, journals);  // takes the floating reference
    GtkFileFilter* everything = gtk_file_filter_new();
    gtk_file_filter_set_name(everything, "所有文件");
    gtk_file_filter_add_pattern(everything, "*");
    gtk_file_chooser_add_filter(chooser, everything);
    // GTK would open on its recent files, which are no folder for the folder button to take.
    gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
}

// In the Downloads folder, asking before it replaces a file.
void propose_destination(GtkFileChooser* chooser, const char* name) {
    // GTK 3 leaves this off by default, and a save onto an existing name would then be accepted
    // without a question.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // Null when the desktop has no Downloads folder configured; the chooser then keeps its own
    // starting folder. The string belongs to GLib and is not freed here.
    if (const gchar* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
        downloads != nullptr) {
        gtk_file_chooser_set_current_folder(chooser, downloads);
    }
    // This sets a name that need not exist yet, and works only for a chooser in save mode, so this
    // helper must not be used with an open or select-folder request.
    gtk_file_chooser_set_current_name(chooser, name);
}

// The filter is the one the import dialog uses, so a file saved under the proposed name is listed
// again when importing.
void propose_archive_destination(GtkFileChooser* chooser) {
    show_archives_only(chooser);
    propose_destination(chooser, proposed_archive_name);
}

// The proposed name differs from the archive's, so accepting both proposals in the same folder
// leaves two files rather than replacing the first.
void propose_markdown_destination(GtkFileChooser* chooser) {
    show_zip_files(chooser, "Markdown 导出文件（ZIP）");
    propose_destination(chooser, proposed_markdown_name);
}

// Builds its own filter because show_zip_files fixes the MIME type and patterns to ZIP.
void propose_pdf_destination(GtkFileChooser* chooser) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "PDF 文件");
    gtk_file_filter_add_mime_type(filter, "application/pdf");
    gtk_file_filter_add_pattern(filter, "*.pdf");
    gtk_file_filter_add_pattern(filter, "*.PDF");
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    propose_destination(chooser, proposed_pdf_name);
}

// The chosen file, with the range given to automation, if any, beside it.
std::function<Reply(const std::optional<std::string>&)> chosen_book_file(
    std::optional<std::string> from, std::optional<std::string> to) {
    // The closure owns both strings, as it is kept in the request and runs after this function has
    // returned; captured references would dangle.
    return [from = std::move(from), to = std::move(to)](const std::optional<std::string>& file) {
        // A cancelled dialog gets the same answer as the other file dialogs, and the range is
        // dropped.
        if (!file) {
            return chosen_file(file);
        }
        nlohmann::json result = {{"path", *file}};
        // The two ends are tested separately, and an absent end leaves its key out instead of
        // sending null. With `from` "2024-01-01" and no `to`, the answer holds "path" and "from"
        // alone.
        if (from) {
            result["from"] = *from;
        }
        if (to) {
            result["to"] = *to;
        }
        return resolved_value(result);
    };
}

// Lets a person make the sync folder from within the dialog, instead of having to create it
// beforehand.
void allow_new_folders(GtkFileChooser* chooser) {
    gtk_file_chooser_set_create_folders(chooser, TRUE);
}

}  // namespace

Reply chosen_folder(const std::optional<std::string>& folder) {
    // Starts as JSON null, which is what a cancelled dialog sends. It goes through resolved_value
    // like a choice does, so the page gets a result and not an error.
    nlohmann::json result = nullptr;
    if (folder) {
        // Each inner pair starts with a string, so the JSON library reads the braces as an object
        // and not as an array of arrays. "started" is worked out when the answer is made and
        // describes the folder at that moment.
        result = {{"folder", *folder}, {"started", holds_synced_diary(*folder)}};
    }
    return resolved_value(result);
}

std::vector<WindowChooser> window_choosers(ChooserStandIns stand_ins) {
    std::vector<WindowChooser> choosers;
    // Designated initialisers must follow the order in which the structs declare their members, or
    // the code does not compile. This entry answers through chosen_folder, since the page also
    // needs to know whether the folder is already in use.
    choosers.push_back({.command = "choose_sync_folder",
                        .request = {.title = "选择同步文件夹",
                                    .action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                    .accept_label = "选择",
                                    .configure = allow_new_folders,
                                    .answer = chosen_folder,
                                    .folder_label = nullptr},
                        .stand_in = std::move(stand_ins.sync_folder)});
    choosers.push_back({.command = "choose_photo",
                        .request = {.title = "插入图片",
                                    .action = GTK_FILE_CHOOSER_ACTION_OPEN,
                                    .accept_label = "插入",
                                    .configure = show_photos_only,
                                    .answer = chosen_file,
                                    .folder_label = nullptr},
                        .stand_in = std::move(stand_ins.photo_file)});
    choosers.push_back({.command = "choose_archive_destination",
                        .request = {.title = "导出数据（含图片）",
                                    .action = GTK_FILE_CHOOSER_ACTION_SAVE,
                                    .accept_label = "导出",
                                    .configure = propose_archive_destination,
                                    .answer = chosen_file,
                                    .folder_label = nullptr},
                        .stand_in = std::move(stand_ins.export_destination)});
    // Shares the export's filter but not propose_destination, whose proposed name and overwrite
    // question belong to saving.
    choosers.push_back({.command = "choose_archive",
                        .request = {.title = "导入数据（含图片）",
                                    .action = GTK_FILE_CHOOSER_ACTION_OPEN,
                                    .accept_label = "导入",
                                    .configure = show_archives_only,
                                    .answer = chosen_file,
                                    .folder_label = nullptr},
                        .stand_in = std::move(stand_ins.import_file)});
    // The one entry with a folder label: the dialog opens files, and the extra button takes a
    // folder instead. The underscore marks F as the button's mnemonic.
    choosers.push_back({.command = "choose_import_source",
                        .request = {.title = "从其他日记导入",
                                    .action = GTK_FILE_CHOOSER_ACTION_OPEN,
                                    .accept_label = "选择",
                                    .configure = show_journal_files,
                                    .answer = chosen_file,
                                    .folder_label = "选择此文件夹(_F)"},
                        .stand_in = std::move(stand_ins.import_source)});
    choosers.push_back({.command = "choose_markdown_destination",
                        .request = {.title = "导出为 Markdown",
                                    .action = GTK_FILE_CHOOSER_ACTION_SAVE,
                                    .accept_label = "导出",
                                    .configure = propose_markdown_destination,
                                    .answer = chosen_file,
                                    .folder_label = nullptr},
                        .stand_in = std::move(stand_ins.markdown_destination)});
    // chosen_book_file runs here, while the table is built, and returns the callback that is
    // stored. The range is added to whatever path that callback receives; it does not look at
    // where the path came from.
    choosers.push_back({.command = "choose_pdf_destination",
                        .request = {.title = "导出PDF",
                                    .action = GTK_FILE_CHOOSER_ACTION_SAVE,
                                    .accept_label = "导出",
                                    .configure = propose_pdf_destination,
                                    .answer = chosen_book_file(std::move(stand_ins.pdf_from),
                                                               std::move(stand_ins.pdf_to)),
                                    .folder_label = nullptr},
                        .stand_in = std::move(stand_ins.pdf_destination)});
    return choosers;
}

}  // namespace quillnest::platform::gtk
