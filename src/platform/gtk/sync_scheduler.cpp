#include "platform/gtk/sync_scheduler.hpp"

#include "sync/sync_folder.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>

namespace quillnest::platform::gtk {

namespace {

using Json = nlohmann::json;

// The result of an answer, or nothing for a rejection.
Json result_of(const Reply& answer) {
    if (answer.outcome != Reply::Outcome::Resolved) {
        return nullptr;
    }
    const Json result = Json::parse(answer.payload, nullptr, false);
    return result.is_discarded() ? Json(nullptr) : result;
}

struct Wake {
    SyncScheduler* scheduler;
    std::chrono::milliseconds delay;
};

}  // namespace

SyncScheduler::SyncScheduler(CommandRunner& runner, std::function<void(Outcome)> passed)
    : m_runner(runner), m_passed(std::move(passed)) {}

SyncScheduler::~SyncScheduler() {
    if (m_timer != 0) {
        g_source_remove(m_timer);
    }
}

void SyncScheduler::notice(const CommandProperties& command) {
    std::chrono::milliseconds delay{};
    if (command.sync_follows) {
        delay = after_unlock;
    } else if (command.writes_entries) {
        delay = after_write;
    } else {
        return;
    }
    // A long command is answered on the runner's thread; timers belong to the main thread.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            const auto* wake = static_cast<Wake*>(data);
            wake->scheduler->wake_after(wake->delay);
            return G_SOURCE_REMOVE;
        },
        // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): freed by the destroy function below
        new Wake{this, delay},
        // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the one owner lets the wake go
        [](gpointer data) { delete static_cast<Wake*>(data); });
}

void SyncScheduler::wake_after(std::chrono::milliseconds delay) {
    if (m_timer != 0) {
        g_source_remove(m_timer);
    }
    m_timer = g_timeout_add(static_cast<guint>(delay.count()), on_timer, this);
}

gboolean SyncScheduler::on_timer(gpointer data) {
    auto& scheduler = *static_cast<SyncScheduler*>(data);
    scheduler.m_timer = 0;
    scheduler.pass();
    return G_SOURCE_REMOVE;
}

void SyncScheduler::pass() {
    // One pass at a time; a wake meanwhile is taken up by the pass's own next timer.
    if (m_running) {
        return;
    }
    m_running = true;
    m_runner.run(Json{{"cmd", "sync_now"}, {"args", Json::object()}},
                 [this](const Reply& answer) { passed(answer); });
}

void SyncScheduler::passed(const Reply& answer) {
    m_running = false;
    const Json counts = result_of(answer);
    if (counts.is_object()) {
        m_passed(counts.value("received", 0) > 0 || counts.value("conflicts", 0) > 0
                     ? Outcome::Changed
                     : Outcome::Unchanged);
    }
    // Locked, not syncing, or a folder that is not there: nothing to do until the next wake,
    // except for a folder that may come back.
    if (counts.is_object() || answer.transient) {
        wake_after(every);
    }
    m_runner.run(Json{{"cmd", "get_sync"}, {"args", Json::object()}},
                 [this](const Reply& status) { watch(status); });
}

// Watches the devices' folders (not this device's own) for files that other devices' sync
// tools deliver.
void SyncScheduler::watch(const Reply& answer) {
    const Json status = result_of(answer);
    const bool enabled = status.is_object() && status.value("enabled", false);
    const std::string folder = enabled ? status.value("folder", std::string()) : std::string();
    const std::string own = enabled ? status.value("device_id", std::string()) : std::string();
    std::vector<std::filesystem::path> watched;
    if (!folder.empty()) {
        watched = SyncFolder(folder).arrivals(own);
    }
    std::string key = own;
    for (const auto& path : watched) {
        key += '\n' + path.string();
    }
    if (key == m_watched_folder) {
        return;
    }
    m_watched_folder = key;
    m_monitors.clear();
    for (const auto& path : watched) {
        const GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
        GFileMonitor* monitor =
            g_file_monitor_directory(file.get(), G_FILE_MONITOR_NONE, nullptr, nullptr);
        if (monitor == nullptr) {
            continue;
        }
        g_signal_connect(monitor, "changed", G_CALLBACK(on_folder_changed), this);
        m_monitors.emplace_back(monitor);
    }
}

void SyncScheduler::on_folder_changed(GFileMonitor* /*monitor*/, GFile* /*file*/, GFile* /*other*/,
                                      GFileMonitorEvent event, gpointer data) {
    if (event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT || event == G_FILE_MONITOR_EVENT_CREATED ||
        event == G_FILE_MONITOR_EVENT_MOVED_IN || event == G_FILE_MONITOR_EVENT_RENAMED) {
        static_cast<SyncScheduler*>(data)->wake_after(after_folder_change);
    }
}

}  // namespace quillnest::platform::gtk
