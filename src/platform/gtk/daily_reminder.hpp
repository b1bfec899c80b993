#pragma once

#include "app/command_properties.hpp"
#include "platform/gtk/command_runner.hpp"

#include <gio/gio.h>

#include <chrono>

namespace quillnest::platform::gtk {

// The daily reminder while the app runs, locked or not, with its window open or not: every half
// minute, and soon after the habits change, it asks the back end whether the reminder is due
// (`take_due_reminder`, on the command runner in order with the page's calls), and when it is,
// shows a desktop notification that says only that it is time to write. Activating it runs the
// application's `app.new-entry`. A machine that slept through the minute is asked again within
// half a minute of waking, since the timer counts the time awake. Runs on the main thread, apart
// from `notice`.
class DailyReminder {
  public:
    static constexpr std::chrono::seconds every{30};
    static constexpr std::chrono::milliseconds after_change{1000};
    // The id the notification is shown under, so that a newer one replaces it.
    static constexpr const char* notification_id = "daily-reminder";
    static constexpr const char* action = "app.new-entry";

    DailyReminder(CommandRunner& runner, GApplication* application);
    DailyReminder(const DailyReminder&) = delete;
    DailyReminder& operator=(const DailyReminder&) = delete;
    DailyReminder(DailyReminder&&) = delete;
    DailyReminder& operator=(DailyReminder&&) = delete;
    ~DailyReminder();

    // Takes note of a command the page ran, from whichever thread answered it.
    void notice(const CommandProperties& command);

  private:
    void ask();
    void ask_soon();
    void notify();
    static gboolean on_tick(gpointer data);
    static gboolean on_soon(gpointer data);

    CommandRunner& m_runner;
    GApplication* m_application;
    guint m_tick = 0;
    guint m_soon = 0;
    bool m_asking = false;
};

}  // namespace quillnest::platform::gtk
