#pragma once

#include "backup/backup_folder.hpp"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>

namespace quillnest {

// The daily automatic backup, written into the folder by a thread of its own while the diary
// goes on, so that an unlock never waits for it.
class DailyBackup {
  public:
    // How many automatic backups are kept; older ones are deleted after each new one.
    static constexpr std::size_t kept = 7;
    static constexpr std::chrono::hours interval{24};

    explicit DailyBackup(BackupFolder& folder) : m_folder(folder) {}

    // Starts the automatic backup on its own thread when the newest one is older than a day,
    // unless one is already being written.
    void start_if_due(std::chrono::sys_seconds now);
    // Returns once no automatic backup is being written.
    void wait();

  private:
    [[nodiscard]] bool due(std::chrono::sys_seconds now) const;

    BackupFolder& m_folder;
    std::mutex m_mutex;
    std::atomic<bool> m_running{false};
    // Declared last, so that it is joined before anything it uses is destroyed.
    std::jthread m_thread;
};

}  // namespace quillnest
