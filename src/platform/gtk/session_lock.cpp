#include "platform/gtk/session_lock.hpp"

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace quillnest::platform::gtk {

namespace {

struct Signal {
    GBusType bus;
    const char* interface;
    const char* member;
    // Whether the signal carries a boolean that must be true, rather than nothing.
    bool needs_true;
};

constexpr std::array signals{
    Signal{G_BUS_TYPE_SYSTEM, "org.freedesktop.login1.Session", "Lock", false},
    Signal{G_BUS_TYPE_SYSTEM, "org.freedesktop.login1.Manager", "PrepareForSleep", true},
    Signal{G_BUS_TYPE_SESSION, "org.freedesktop.ScreenSaver", "ActiveChanged", true},
    Signal{G_BUS_TYPE_SESSION, "org.gnome.ScreenSaver", "ActiveChanged", true},
};

// logind names a session's object after its id: each byte that is not a letter or digit, and a
// leading digit, is written as "_" and two hex digits.
std::string session_object_path(std::string_view id) {
    std::string path = "/org/freedesktop/login1/session/";
    for (std::size_t at = 0; at < id.size(); ++at) {
        const char byte = id[at];
        if (g_ascii_isalpha(byte) != FALSE || (at > 0 && g_ascii_isdigit(byte) != FALSE)) {
            path += byte;
        } else {
            std::array<char, 4> escaped{};
            g_snprintf(escaped.data(), escaped.size(), "_%02x", static_cast<unsigned char>(byte));
            path += escaped.data();
        }
    }
    return path;
}

// This session's object when the environment names it; otherwise a Lock of any session counts,
// which at worst locks the diary once more than needed.
std::string own_session_path() {
    const char* id = std::getenv("XDG_SESSION_ID");
    return id != nullptr && *id != '\0' ? session_object_path(id) : std::string();
}

// What a bus request needs when it completes: the watch, unless it has been cancelled since.
struct BusRequest {
    SessionLockWatch* watch;
    GBusType bus;
    GObjectPtr<GCancellable> cancellable;
};

}  // namespace

SessionLockWatch::SessionLockWatch(std::function<void()> lock)
    : m_lock(std::move(lock)), m_cancellable(g_cancellable_new()) {
    for (const GBusType bus : {G_BUS_TYPE_SYSTEM, G_BUS_TYPE_SESSION}) {
        auto request = std::make_unique<BusRequest>(BusRequest{
            .watch = this,
            .bus = bus,
            .cancellable =
                GObjectPtr<GCancellable>(G_CANCELLABLE(g_object_ref(m_cancellable.get()))),
        });
        // The request is owned by its completion, which always runs.
        g_bus_get(bus, m_cancellable.get(), on_bus, request.release());
    }
}

SessionLockWatch::~SessionLockWatch() {
    g_cancellable_cancel(m_cancellable.get());
    for (const Subscription& subscription : m_subscriptions) {
        g_dbus_connection_signal_unsubscribe(subscription.connection.get(), subscription.id);
    }
}

void SessionLockWatch::on_bus(GObject* /*source*/, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<BusRequest> request(static_cast<BusRequest*>(data));
    GError* raw_error = nullptr;
    GDBusConnection* connection = g_bus_get_finish(result, &raw_error);
    const GErrorPtr error(raw_error);
    // A cancelled request means the watch is gone; any other failure, that there is no bus.
    if (connection == nullptr) {
        return;
    }
    if (g_cancellable_is_cancelled(request->cancellable.get()) != FALSE) {
        g_object_unref(connection);
        return;
    }
    request->watch->subscribe(request->bus, connection);
}

void SessionLockWatch::subscribe(GBusType bus, GDBusConnection* connection) {
    const std::string session_path = own_session_path();
    for (const Signal& signal : signals) {
        if (signal.bus != bus) {
            continue;
        }
        const bool own_session = g_strcmp0(signal.member, "Lock") == 0 && !session_path.empty();
        const guint id = g_dbus_connection_signal_subscribe(
            connection, nullptr, signal.interface, signal.member,
            own_session ? session_path.c_str() : nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            on_signal, this, nullptr);
        m_subscriptions.push_back({GObjectPtr<GDBusConnection>(g_object_ref(connection)), id});
    }
    g_object_unref(connection);
}

void SessionLockWatch::on_signal(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                                 const gchar* /*object_path*/, const gchar* interface,
                                 const gchar* member, GVariant* parameters, gpointer data) {
    auto& watch = *static_cast<SessionLockWatch*>(data);
    for (const Signal& signal : signals) {
        if (g_strcmp0(interface, signal.interface) != 0 || g_strcmp0(member, signal.member) != 0) {
            continue;
        }
        gboolean flag = FALSE;
        if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)")) != FALSE) {
            g_variant_get(parameters, "(b)", &flag);
        }
        if (!signal.needs_true || flag != FALSE) {
            watch.m_lock();
        }
        return;
    }
}

}  // namespace quillnest::platform::gtk
