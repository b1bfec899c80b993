#include "platform/gtk/window_choosers.hpp"

#include "platform/gtk/page_reply.hpp"
#include "sync/sync_folder.hpp"

#include <nlohmann/json.hpp>

#include <array>

namespace quillnest::platform::gtk {

namespace {

// By type where the system knows it, and by name for files it does not.
constexpr std::array photo_types{"image/jpeg", "image/png",  "image/webp",
                                 "image/heic", "image/heif", "image/gif"};
constexpr std::array photo_names{"*.jpg", "*.jpeg", "*.png", "*.webp", "*.heic", "*.heif", "*.gif",
                                 "*.JPG", "*.JPEG", "*.PNG", "*.WEBP", "*.HEIC", "*.HEIF", "*.GIF"};

constexpr const char* proposed_archive_name = "diary_export.zip";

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

void show_archives_only(GtkFileChooser* chooser) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "含图片的导出文件（ZIP）");
    gtk_file_filter_add_mime_type(filter, "application/zip");
    gtk_file_filter_add_pattern(filter, "*.zip");
    gtk_file_filter_add_pattern(filter, "*.ZIP");
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
}

void propose_archive_destination(GtkFileChooser* chooser) {
    show_archives_only(chooser);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (const gchar* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
        downloads != nullptr) {
        gtk_file_chooser_set_current_folder(chooser, downloads);
    }
    gtk_file_chooser_set_current_name(chooser, proposed_archive_name);
}

void allow_new_folders(GtkFileChooser* chooser) {
    gtk_file_chooser_set_create_folders(chooser, TRUE);
}

}  // namespace

Reply chosen_folder(const std::optional<std::string>& folder) {
    nlohmann::json result = nullptr;
    if (folder) {
        result = {{"folder", *folder}, {"started", holds_synced_diary(*folder)}};
    }
    return resolved_value(result);
}

std::vector<WindowChooser> window_choosers(ChooserStandIns stand_ins) {
    std::vector<WindowChooser> choosers;
    choosers.push_back({.command = "choose_sync_folder",
                        .request = {.title = "选择同步文件夹",
                                    .action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                    .accept_label = "选择",
                                    .configure = allow_new_folders,
                                    .answer = chosen_folder},
                        .stand_in = std::move(stand_ins.sync_folder)});
    choosers.push_back({.command = "choose_photo",
                        .request = {.title = "插入图片",
                                    .action = GTK_FILE_CHOOSER_ACTION_OPEN,
                                    .accept_label = "插入",
                                    .configure = show_photos_only,
                                    .answer = chosen_file},
                        .stand_in = std::move(stand_ins.photo_file)});
    choosers.push_back({.command = "choose_archive_destination",
                        .request = {.title = "导出数据（含图片）",
                                    .action = GTK_FILE_CHOOSER_ACTION_SAVE,
                                    .accept_label = "导出",
                                    .configure = propose_archive_destination,
                                    .answer = chosen_file},
                        .stand_in = std::move(stand_ins.export_destination)});
    choosers.push_back({.command = "choose_archive",
                        .request = {.title = "导入数据（含图片）",
                                    .action = GTK_FILE_CHOOSER_ACTION_OPEN,
                                    .accept_label = "导入",
                                    .configure = show_archives_only,
                                    .answer = chosen_file},
                        .stand_in = std::move(stand_ins.import_file)});
    return choosers;
}

}  // namespace quillnest::platform::gtk
