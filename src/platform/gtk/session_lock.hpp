#pragma once

#include "platform/gtk/gobject_ptr.hpp"

#include <gio/gio.h>

#include <functional>
#include <vector>

namespace quillnest::platform::gtk {

// Calls `lock` on the main thread when the desktop session locks its screen or the machine is
// about to sleep: systemd-logind's Lock of this session and PrepareForSleep(true) on the system
// bus, and a screensaver's ActiveChanged(true) on the session bus. The buses are reached in the
// background; one that is missing is left out without a word.
class SessionLockWatch {
  public:
    explicit SessionLockWatch(std::function<void()> lock);
    SessionLockWatch(const SessionLockWatch&) = delete;
    SessionLockWatch& operator=(const SessionLockWatch&) = delete;
    SessionLockWatch(SessionLockWatch&&) = delete;
    SessionLockWatch& operator=(SessionLockWatch&&) = delete;
    ~SessionLockWatch();

  private:
    struct Subscription {
        GObjectPtr<GDBusConnection> connection;
        guint id;
    };

    static void on_bus(GObject* source, GAsyncResult* result, gpointer data);
    static void on_signal(GDBusConnection* connection, const gchar* sender,
                          const gchar* object_path, const gchar* interface, const gchar* member,
                          GVariant* parameters, gpointer data);
    void subscribe(GBusType bus, GDBusConnection* connection);

    std::function<void()> m_lock;
    GObjectPtr<GCancellable> m_cancellable;
    std::vector<Subscription> m_subscriptions;
};

}  // namespace quillnest::platform::gtk
