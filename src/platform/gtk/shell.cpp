#include "app/shell.hpp"

#include "app/command_properties.hpp"
#include "app/config_dir.hpp"
#include "identity.hpp"
#include "platform/gtk/bridge.hpp"
#include "platform/gtk/daily_reminder.hpp"
#include "platform/gtk/downloads.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/main_window.hpp"
#include "platform/gtk/page_scheme.hpp"
#include "platform/gtk/page_zoom.hpp"
#include "platform/gtk/pdf_book.hpp"
#include "platform/gtk/session_lock.hpp"
#include "platform/gtk/sync_scheduler.hpp"
#include "platform/gtk/zoom_keys.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillnest::platform {

namespace {

using gtk::Automation;

struct Shell {
    ShellHooks hooks;
    Automation automation = Automation::Off;
    // Started at login for the reminder: no window until the person or the reminder opens one.
    bool background = false;
    // Under automation only: where an export (a download, an archive or the Markdown form) is
    // saved, the folder chosen for syncing, the file chosen as a photo, the archive chosen to
    // import and the other journal's file or folder chosen to import from, instead of asking.
    std::optional<std::string> export_destination;
    std::optional<std::string> sync_folder;
    std::optional<std::string> photo_file;
    std::optional<std::string> import_file;
    std::optional<std::string> import_source;
    std::optional<std::string> pdf_destination;
    std::optional<std::string> pdf_from;
    std::optional<std::string> pdf_to;
    GtkApplication* application = nullptr;
    WebKitWebContext* context = nullptr;
    WebKitUserContentManager* bridge = nullptr;
    GtkWindow* window = nullptr;
    std::unique_ptr<gtk::SessionLockWatch> session_lock{};
    std::unique_ptr<gtk::CommandRunner> commands{};
    std::vector<gtk::WindowChooser> choosers{};
    std::unique_ptr<gtk::PdfBook> book{};
    std::unique_ptr<gtk::BridgeTargets> targets{};
    // After the runner, whose calls they make, so that they go first.
    std::unique_ptr<gtk::SyncScheduler> sync{};
    std::unique_ptr<gtk::DailyReminder> reminder{};
    std::unique_ptr<gtk::PageZoom> zoom{};
};

// Tells the page, as the shell's own events, that the diary has been locked for it, that a
// background sync changed the diary, and that one ran to its end, which may have stored photos.
constexpr const char* session_lock_script =
    "window.dispatchEvent(new Event('quillnest-session-lock'))";
constexpr const char* sync_changed_script =
    "window.dispatchEvent(new Event('quillnest-sync-changed'))";
constexpr const char* sync_passed_script =
    "window.dispatchEvent(new Event('quillnest-sync-passed'))";
// The reminder was activated: a new entry, once the diary is unlocked.
constexpr const char* new_entry_script = "window.dispatchEvent(new Event('quillnest-new-entry'))";

void tell_page(const Shell& shell, const char* script) {
    GtkWidget* child = shell.window != nullptr ? gtk_bin_get_child(GTK_BIN(shell.window)) : nullptr;
    if (child != nullptr && WEBKIT_IS_WEB_VIEW(child)) {
        webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(child), script, -1, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }
}

// The session locked its screen or the machine is going to sleep. The key is dropped here, so
// that it goes even when the page does not answer; the page then shows its lock screen.
void lock_for_session(Shell& shell) {
    static_cast<void>(shell.hooks.dispatch("lock", nlohmann::json::object()));
    tell_page(shell, session_lock_script);
}

struct EditAction {
    const char* name;
    const char* command;
    std::array<const char*, 3> accelerators;
};

// WebKitGTK does not undo or redo in a field by itself; these give every field the usual keys.
constexpr std::array edit_actions{
    EditAction{"undo", WEBKIT_EDITING_COMMAND_UNDO, {"<Control>z", nullptr, nullptr}},
    EditAction{"redo", WEBKIT_EDITING_COMMAND_REDO, {"<Control><Shift>z", "<Control>y", nullptr}},
    EditAction{"cut", WEBKIT_EDITING_COMMAND_CUT, {"<Control>x", nullptr, nullptr}},
    EditAction{"copy", WEBKIT_EDITING_COMMAND_COPY, {"<Control>c", nullptr, nullptr}},
    EditAction{"paste", WEBKIT_EDITING_COMMAND_PASTE, {"<Control>v", nullptr, nullptr}},
    EditAction{"select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL, {"<Control>a", nullptr, nullptr}},
};

void run_edit_action(GSimpleAction* /*action*/, GVariant* /*parameter*/, gpointer data) {
    const EditAction& edit = edit_actions.at(GPOINTER_TO_SIZE(data));
    auto* shell_app = GTK_APPLICATION(g_application_get_default());
    GtkWindow* window = gtk_application_get_active_window(shell_app);
    GtkWidget* child = window != nullptr ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
    if (child != nullptr && WEBKIT_IS_WEB_VIEW(child)) {
        webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(child), edit.command);
    }
}

void add_edit_actions(GtkApplication* application) {
    for (std::size_t index = 0; index < edit_actions.size(); ++index) {
        const EditAction& edit = edit_actions.at(index);
        const gtk::GObjectPtr<GSimpleAction> action(g_simple_action_new(edit.name, nullptr));
        g_signal_connect(action.get(), "activate", G_CALLBACK(run_edit_action),
                         GSIZE_TO_POINTER(index));
        g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
        const std::string detailed = std::string("app.") + edit.name;
        gtk_application_set_accels_for_action(application, detailed.c_str(),
                                              edit.accelerators.data());
    }
}

// Without a home there is nowhere to keep the level; start-up reports the missing home itself.
std::optional<std::filesystem::path> zoom_directory() {
    auto directory = app_config_dir(current_home_sources());
    if (!directory) {
        return std::nullopt;
    }
    return std::move(*directory);
}

WebKitWebView* on_automation_view(WebKitAutomationSession* /*session*/, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    WebKitWebView* view = gtk::create_web_view(shell.context, shell.bridge, Automation::Controlled);
    shell.zoom->apply(view);
    shell.window = gtk::create_main_window(shell.application, view);
    return view;
}

void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session,
                           gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, identity::package_name);
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), data);
}

void watch_session(Shell& shell) {
    shell.session_lock =
        std::make_unique<gtk::SessionLockWatch>([&shell] { lock_for_session(shell); });
}

// The page is asked for before the window is built, since starting the web processes is the
// longest part of opening it.
void open_window(Shell& shell, gtk::PageStart start) {
    WebKitWebView* view = gtk::create_web_view(shell.context, shell.bridge, Automation::Off);
    shell.zoom->apply(view);
    gtk::load_page(view, start);
    shell.window = gtk::create_main_window(shell.application, view);
    g_signal_connect(
        shell.window, "destroy", G_CALLBACK(+[](GtkWidget* /*window*/, gpointer data) {
            auto& closed = *static_cast<Shell*>(data);
            closed.window = nullptr;
            // The app stays for the reminder, and the diary does not stay open with
            // no window to lock it.
            if (closed.background) {
                static_cast<void>(closed.hooks.dispatch("lock", nlohmann::json::object()));
            }
        }),
        &shell);
}

// The reminder's notification was activated: the window, opened or brought forward, at a new
// entry once the diary is unlocked.
void on_new_entry(GSimpleAction* /*action*/, GVariant* /*parameter*/, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (shell.window == nullptr) {
        open_window(shell, gtk::PageStart::NewEntry);
        return;
    }
    gtk_window_present(shell.window);
    tell_page(shell, new_entry_script);
}

void add_new_entry_action(Shell& shell) {
    const gtk::GObjectPtr<GSimpleAction> action(g_simple_action_new("new-entry", nullptr));
    g_signal_connect(action.get(), "activate", G_CALLBACK(on_new_entry), &shell);
    g_action_map_add_action(G_ACTION_MAP(shell.application), G_ACTION(action.get()));
}

// Only once the diary is open: start-up may first ask whether to restore a damaged diary, in a
// dialog whose own loop runs timers, and the reminder's asking needs the diary.
void start_reminder(Shell& shell) {
    shell.reminder =
        std::make_unique<gtk::DailyReminder>(*shell.commands, G_APPLICATION(shell.application));
}

void on_activate(GtkApplication* application, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (shell.context != nullptr) {
        // A second launch lands here: bring the window forward, or open it when the app runs in
        // the background.
        if (shell.window != nullptr) {
            gtk_window_present(shell.window);
        } else if (shell.automation == Automation::Off) {
            open_window(shell, gtk::PageStart::Diary);
        }
        return;
    }
    shell.application = application;
    // The page and its photos are served from memory and keep nothing in web storage, so the web
    // processes need no store on disk and no cache worth keeping.
    shell.context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(shell.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    gtk::register_page_scheme(shell.context, shell.hooks.media);
    gtk::handle_downloads(shell.context, shell.export_destination);
    shell.commands = std::make_unique<gtk::CommandRunner>([&shell](const nlohmann::json& request) {
        Reply answer = gtk::answer_call(shell.hooks, request);
        const CommandProperties properties = properties_of(gtk::command_name(request));
        shell.sync->notice(properties);
        // Made once the diary is open; no page call comes before.
        if (shell.reminder) {
            shell.reminder->notice(properties);
        }
        return answer;
    });
    shell.sync = std::make_unique<gtk::SyncScheduler>(
        *shell.commands, [&shell](gtk::SyncScheduler::Outcome outcome) {
            if (outcome == gtk::SyncScheduler::Outcome::Changed) {
                tell_page(shell, sync_changed_script);
            }
            tell_page(shell, sync_passed_script);
        });
    shell.reminder =
        std::make_unique<gtk::DailyReminder>(*shell.commands, G_APPLICATION(application));
    shell.choosers = gtk::window_choosers({.sync_folder = shell.sync_folder,
                                           .photo_file = shell.photo_file,
                                           .export_destination = shell.export_destination,
                                           .import_file = shell.import_file,
                                           .import_source = shell.import_source,
                                           .markdown_destination = shell.export_destination,
                                           .pdf_destination = shell.pdf_destination,
                                           .pdf_from = shell.pdf_from,
                                           .pdf_to = shell.pdf_to});
    shell.book = std::make_unique<gtk::PdfBook>(
        [&shell] { return gtk::create_web_view(shell.context, shell.bridge, Automation::Off); },
        [&shell](const std::string& script) { tell_page(shell, script.c_str()); });
    shell.targets = std::make_unique<gtk::BridgeTargets>(gtk::BridgeTargets{
        .commands = *shell.commands, .choosers = shell.choosers, .book = *shell.book});
    shell.bridge = gtk::create_bridge(*shell.targets);
    add_edit_actions(application);
    add_new_entry_action(shell);
    shell.zoom = std::make_unique<gtk::PageZoom>(zoom_directory());
    gtk::add_zoom_keys(application, shell.bridge, *shell.zoom);

    if (shell.automation == Automation::Controlled) {
        webkit_web_context_set_automation_allowed(shell.context, TRUE);
        g_signal_connect(shell.context, "automation-started", G_CALLBACK(on_automation_started),
                         &shell);
        shell.hooks.setup();
        start_reminder(shell);
        watch_session(shell);
        // Automation sessions make their own web views; until one does, the app stays open.
        g_application_hold(G_APPLICATION(application));
        return;
    }
    // The diary is open before the page can send its first command.
    shell.hooks.setup();
    start_reminder(shell);
    watch_session(shell);
    if (shell.background) {
        // Held, the app stays with no window at all, and after its window closes, for the
        // reminder.
        g_application_hold(G_APPLICATION(application));
        return;
    }
    open_window(shell, gtk::PageStart::Diary);
}

Automation automation_requested(std::span<char*> arguments) {
    for (const char* argument : arguments) {
        if (std::string_view(argument) == "--automation") {
            return Automation::Controlled;
        }
    }
    return Automation::Off;
}

// The value of an automation option given as `--name=value`.
std::optional<std::string> automation_value(std::span<char*> arguments, std::string_view option) {
    for (const std::string_view argument : arguments) {
        if (argument.starts_with(option)) {
            return std::string(argument.substr(option.size()));
        }
    }
    return std::nullopt;
}

// Help is printed without ever opening the display.
bool help_requested(std::span<char*> arguments) {
    return std::ranges::any_of(arguments, [](std::string_view argument) {
        return argument == "-h" || argument.starts_with("--help");
    });
}

}  // namespace

std::expected<void, std::string> run_shell(ShellHooks hooks, int argc, char** argv) {
    if (!help_requested(std::span(argv, static_cast<std::size_t>(argc))) &&
        gtk_init_check(&argc, &argv) == FALSE) {
        return std::unexpected(
            "无法打开图形显示: 没有可用的显示 (DISPLAY 或 WAYLAND_DISPLAY 未设置或无法连接)");
    }
    const std::span arguments(argv, static_cast<std::size_t>(argc));
    Shell shell{.hooks = std::move(hooks),
                .automation = automation_requested(arguments),
                .background = false,
                .export_destination = std::nullopt,
                .sync_folder = std::nullopt,
                .photo_file = std::nullopt,
                .import_file = std::nullopt,
                .import_source = std::nullopt,
                .pdf_destination = std::nullopt,
                .pdf_from = std::nullopt,
                .pdf_to = std::nullopt};
    shell.background = shell.automation == Automation::Off &&
                       std::ranges::any_of(arguments, [](std::string_view argument) {
                           return argument == "--background";
                       });
    if (shell.automation == Automation::Controlled) {
        shell.export_destination = automation_value(arguments, "--export-to=");
        shell.sync_folder = automation_value(arguments, "--sync-folder=");
        shell.photo_file = automation_value(arguments, "--photo-file=");
        shell.import_file = automation_value(arguments, "--import-file=");
        shell.import_source = automation_value(arguments, "--import-source=");
        shell.pdf_destination = automation_value(arguments, "--export-pdf=");
        shell.pdf_from = automation_value(arguments, "--from=");
        shell.pdf_to = automation_value(arguments, "--to=");
    }
    g_set_prgname(identity::app_identifier);
    // Both halves of the window's WM_CLASS name the app, so the desktop entry's StartupWMClass
    // matches whichever half a desktop compares.
    gdk_set_program_class(identity::app_identifier);
    g_set_application_name(identity::product_name);

    // Under automation every launch is its own instance, driven by its own session.
    const auto flags = shell.automation == Automation::Controlled ? G_APPLICATION_NON_UNIQUE
                                                                  : G_APPLICATION_DEFAULT_FLAGS;
    const gtk::GObjectPtr<GtkApplication> application(
        gtk_application_new(identity::app_identifier, flags));
    g_application_add_main_option(
        G_APPLICATION(application.get()), "background", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
        "Start with no window, for the daily reminder (at login)", nullptr);
    g_application_add_main_option(G_APPLICATION(application.get()), "automation", 0,
                                  G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                  "Let WebKitWebDriver drive the window (for tests)", nullptr);
    g_application_add_main_option(G_APPLICATION(application.get()), "export-to", 0,
                                  G_OPTION_FLAG_NONE, G_OPTION_ARG_FILENAME,
                                  "With --automation: save exports here instead of asking", "FILE");
    g_application_add_main_option(G_APPLICATION(application.get()), "sync-folder", 0,
                                  G_OPTION_FLAG_NONE, G_OPTION_ARG_FILENAME,
                                  "With --automation: choose this folder for syncing", "DIR");
    g_application_add_main_option(G_APPLICATION(application.get()), "photo-file", 0,
                                  G_OPTION_FLAG_NONE, G_OPTION_ARG_FILENAME,
                                  "With --automation: choose this file when asked for a photo",
                                  "FILE");
    g_application_add_main_option(G_APPLICATION(application.get()), "import-file", 0,
                                  G_OPTION_FLAG_NONE, G_OPTION_ARG_FILENAME,
                                  "With --automation: choose this archive when asked to import",
                                  "FILE");
    g_application_add_main_option(G_APPLICATION(application.get()), "import-source", 0,
                                  G_OPTION_FLAG_NONE, G_OPTION_ARG_FILENAME,
                                  "With --automation: choose this file or folder when asked for "
                                  "another journal",
                                  "PATH");
    g_application_add_main_option(
        G_APPLICATION(application.get()), "export-pdf", 0, G_OPTION_FLAG_NONE,
        G_OPTION_ARG_FILENAME, "With --automation: save a PDF book here when asked where", "FILE");
    g_application_add_main_option(
        G_APPLICATION(application.get()), "from", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_STRING,
        "With --export-pdf: the book starts on this day (YYYY-MM-DD)", "DAY");
    g_application_add_main_option(
        G_APPLICATION(application.get()), "to", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_STRING,
        "With --export-pdf: the book ends on this day (YYYY-MM-DD)", "DAY");
    g_signal_connect(application.get(), "activate", G_CALLBACK(on_activate), &shell);
    const int status = g_application_run(G_APPLICATION(application.get()), argc, argv);
    if (shell.bridge != nullptr) {
        g_object_unref(shell.bridge);
    }
    if (shell.context != nullptr) {
        g_object_unref(shell.context);
    }
    if (status != 0) {
        return std::unexpected("事件循环以状态 " + std::to_string(status) + " 结束");
    }
    return {};
}

}  // namespace quillnest::platform
