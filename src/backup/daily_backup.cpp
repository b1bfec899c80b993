#include "backup/daily_backup.hpp"

namespace quillnest {

bool DailyBackup::due(std::chrono::sys_seconds now) const {
    for (const BackupName& name : m_folder.names()) {
        if (name.kind == BackupKind::Auto) {
            return now - name.created > interval;
        }
    }
    return true;
}

void DailyBackup::start_if_due(std::chrono::sys_seconds now) {
    const std::scoped_lock lock(m_mutex);
    if (m_running || !due(now)) {
        return;
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_running = true;
    m_thread = std::jthread([this, now] {
        // Nobody waits for the answer; a failed daily backup is tried again at the next unlock.
        if (m_folder.create(BackupKind::Auto, now)) {
            m_folder.keep_newest_automatic(kept);
        }
        m_running = false;
    });
}

void DailyBackup::wait() {
    const std::scoped_lock lock(m_mutex);
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

}  // namespace quillnest
