#pragma once

#include "app/command_properties.hpp"
#include "platform/gtk/command_runner.hpp"
#include "platform/gtk/gobject_ptr.hpp"

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quillnest::platform::gtk {

// Syncs the diary in the background while it is unlocked: soon after an unlock, a few seconds
// after the last write, when a file in the sync folder changes, and every few minutes. A pass is
// a `sync_now` run on the command runner's thread, in order with the page's own calls, so it
// never meets another write halfway; a pass that finds the diary locked, or not syncing, waits
// for the next wake. Everything here runs on the main thread, apart from `notice`.
class SyncScheduler {
  public:
    // What a finished pass did: whether it brought changes into the diary. A pass that changed
    // no entry may still have stored a photo an entry on show refers to.
    enum class Outcome { Changed, Unchanged };

    // `passed` is told of every pass that ran to its end.
    SyncScheduler(CommandRunner& runner, std::function<void(Outcome)> passed);
    SyncScheduler(const SyncScheduler&) = delete;
    SyncScheduler& operator=(const SyncScheduler&) = delete;
    SyncScheduler(SyncScheduler&&) = delete;
    SyncScheduler& operator=(SyncScheduler&&) = delete;
    ~SyncScheduler();

    static constexpr std::chrono::milliseconds after_unlock{500};
    static constexpr std::chrono::milliseconds after_write{3000};
    static constexpr std::chrono::milliseconds after_folder_change{2000};
    static constexpr std::chrono::milliseconds every{std::chrono::minutes(5)};

    // Takes note of a command the page ran, from whichever thread answered it.
    void notice(const CommandProperties& command);

  private:
    void wake_after(std::chrono::milliseconds delay);
    void pass();
    void passed(const Reply& answer);
    void watch(const Reply& answer);
    static gboolean on_timer(gpointer data);
    static void on_folder_changed(GFileMonitor* monitor, GFile* file, GFile* other,
                                  GFileMonitorEvent event, gpointer data);

    CommandRunner& m_runner;
    std::function<void(Outcome)> m_passed;
    guint m_timer = 0;
    bool m_running = false;
    std::string m_watched_folder;
    std::vector<GObjectPtr<GFileMonitor>> m_monitors;
};

}  // namespace quillnest::platform::gtk
