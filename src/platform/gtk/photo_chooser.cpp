/*
 * Asks for one picture through ask_with_chooser, with a filter that limits what the dialog lists.
 * The page receives the chosen path, not the picture's bytes.
 */
#include "platform/gtk/photo_chooser.hpp"

#include "platform/gtk/native_chooser.hpp"

#include <array>

namespace quillnest::platform::gtk {

namespace {

// By type where the system knows it, and by name for files it does not.
constexpr std::array photo_types{"image/jpeg", "image/png",  "image/webp",
                                 "image/heic", "image/heif", "image/gif"};
// Patterns are matched case-sensitively, so both spellings are listed; "IMG_1.Jpg" shows up only
// if its type is recognised.
constexpr std::array photo_names{"*.jpg", "*.jpeg", "*.png", "*.webp", "*.heic", "*.heif", "*.gif",
                                 "*.JPG", "*.JPEG", "*.PNG", "*.WEBP", "*.HEIC", "*.HEIF", "*.GIF"};

// A file is listed when any one type or pattern fits. No other filter is added, so the dialog
// offers no choice that shows all files.
void show_photos_only(GtkFileChooser* chooser) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "图片（JPEG、PNG、WebP、HEIC、GIF）");
    for (const char* type : photo_types) {
        gtk_file_filter_add_mime_type(filter, type);
    }
    for (const char* name : photo_names) {
        gtk_file_filter_add_pattern(filter, name);
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
}

}  // namespace

void PhotoChooser::ask(WebKitScriptMessageReply* reply, JSCContext* context) const {
    ask_with_chooser(reply, context,
                     {.title = "插入图片",
                      .action = GTK_FILE_CHOOSER_ACTION_OPEN,
                      .accept_label = "插入",
                      .configure = show_photos_only,
                      .envelope = chosen_file_envelope},
                     m_fixed_file);
}

}  // namespace quillnest::platform::gtk
