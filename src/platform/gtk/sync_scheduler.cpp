#include "platform/gtk/sync_scheduler.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>

namespace quillnest::platform::gtk {

namespace {

using Json = nlohmann::json;

// The `result` of an answer the runner wrapped for the page, or nothing for a rejection.
Json result_of(const std::string& answer) {
    const Json envelope = Json::parse(answer, nullptr, false);
    if (envelope.is_discarded() || !envelope.is_object() || !envelope.value("ok", false)) {
        return nullptr;
    }
    return envelope.value("result", Json(nullptr));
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

void SyncScheduler::notice(std::string_view command) {
    std::chrono::milliseconds delay{};
    if (command == "unlock" || command == "set_sync_folder") {
        delay = after_unlock;
    } else if (command == "create_entry" || command == "update_entry" ||
               command == "delete_entry" || command == "import_data") {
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
                 [this](const std::string& answer) { passed(answer); });
}

void SyncScheduler::passed(const std::string& answer) {
    m_running = false;
    const Json counts = result_of(answer);
    if (counts.is_object()) {
        m_passed(counts.value("received", 0) > 0 || counts.value("conflicts", 0) > 0
                     ? Outcome::Changed
                     : Outcome::Unchanged);
    }
    // Locked, not syncing, or a folder that is not there: nothing to do until the next wake,
    // except for a folder that may come back.
    if (counts.is_object() || answer.find("同步文件夹不可用") != std::string::npos) {
        wake_after(every);
    }
    m_runner.run(Json{{"cmd", "get_sync"}, {"args", Json::object()}},
                 [this](const std::string& status) { watch(status); });
}

// Watches the devices' folders (not this device's own) for files that other devices' sync
// tools deliver.
void SyncScheduler::watch(const std::string& answer) {
    const Json status = result_of(answer);
    const bool enabled = status.is_object() && status.value("enabled", false);
    const std::string folder = enabled ? status.value("folder", std::string()) : std::string();
    const std::string own = enabled ? status.value("device_id", std::string()) : std::string();
    const std::filesystem::path devices =
        std::filesystem::path(folder) / "quillnest-sync" / "devices";
    std::vector<std::filesystem::path> watched;
    if (!folder.empty()) {
        watched.push_back(devices);
        std::error_code ignored;
        for (const auto& item : std::filesystem::directory_iterator(devices, ignored)) {
            if (item.is_directory(ignored) && item.path().filename() != own) {
                watched.push_back(item.path());
            }
        }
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
