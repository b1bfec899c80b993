#include "platform/gtk/daily_reminder.hpp"

#include "platform/gtk/gobject_ptr.hpp"

#include <nlohmann/json.hpp>

namespace quillnest::platform::gtk {

DailyReminder::DailyReminder(CommandRunner& runner, GApplication* application)
    : m_runner(runner),
      m_application(application),
      m_tick(g_timeout_add_seconds(static_cast<guint>(every.count()), on_tick, this)) {}

DailyReminder::~DailyReminder() {
    for (const guint source : {m_tick, m_soon}) {
        if (source != 0) {
            g_source_remove(source);
        }
    }
}

void DailyReminder::notice(const CommandProperties& command) {
    if (!command.reminder_follows) {
        return;
    }
    // A long command is answered on the runner's thread; timers belong to the main thread.
    g_main_context_invoke(
        nullptr,
        [](gpointer data) -> gboolean {
            static_cast<DailyReminder*>(data)->ask_soon();
            return G_SOURCE_REMOVE;
        },
        this);
}

void DailyReminder::ask_soon() {
    if (m_soon != 0) {
        g_source_remove(m_soon);
    }
    m_soon = g_timeout_add(static_cast<guint>(after_change.count()), on_soon, this);
}

gboolean DailyReminder::on_tick(gpointer data) {
    static_cast<DailyReminder*>(data)->ask();
    return G_SOURCE_CONTINUE;
}

gboolean DailyReminder::on_soon(gpointer data) {
    auto& reminder = *static_cast<DailyReminder*>(data);
    reminder.m_soon = 0;
    reminder.ask();
    return G_SOURCE_REMOVE;
}

void DailyReminder::ask() {
    // One asking at a time: a slow command ahead of it on the runner holds it up, never doubles it.
    if (m_asking) {
        return;
    }
    m_asking = true;
    m_runner.run(nlohmann::json{{"cmd", "take_due_reminder"}, {"args", nlohmann::json::object()}},
                 [this](const Reply& answer) {
                     m_asking = false;
                     if (answer.outcome == Reply::Outcome::Resolved && answer.payload == "true") {
                         notify();
                     }
                 });
}

// The words are the app's own: no entry's title or text is ever shown on the desktop.
void DailyReminder::notify() {
    const GObjectPtr<GNotification> notification(g_notification_new("该写日记了"));
    g_notification_set_body(notification.get(), "今天还没有写日记，花几分钟记下今天吧。");
    g_notification_set_default_action(notification.get(), action);
    g_notification_add_button(notification.get(), "写日记", action);
    g_application_send_notification(m_application, notification_id, notification.get());
}

}  // namespace quillnest::platform::gtk
