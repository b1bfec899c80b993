#include "commands/backup_commands.hpp"

#include "commands/lock_gate.hpp"
#include "db/snapshot.hpp"
#include "sync/sync_restore.hpp"

#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace quillnest {

namespace {

std::chrono::sys_seconds now_seconds(const AppState& state) {
    return std::chrono::floor<std::chrono::seconds>(state.clock->now());
}

std::optional<std::string> unreadable_reason(const std::filesystem::path& backup) {
    auto file = open_diary_file(backup, FileCheck::TablesAndPages);
    if (!file) {
        return std::move(file).error();
    }
    return std::nullopt;
}

// Deletes a temporary file however the command ends; once renamed away, there is nothing left.
class RemovedOnExit {
  public:
    explicit RemovedOnExit(std::filesystem::path path) : m_path(std::move(path)) {}
    RemovedOnExit(const RemovedOnExit&) = delete;
    RemovedOnExit& operator=(const RemovedOnExit&) = delete;
    RemovedOnExit(RemovedOnExit&&) = delete;
    RemovedOnExit& operator=(RemovedOnExit&&) = delete;
    ~RemovedOnExit() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }

  private:
    std::filesystem::path m_path;
};

}  // namespace

Result<std::vector<BackupInfo>> list_backups(AppState& state) {
    TRY(require_unlocked(state));
    std::vector<BackupInfo> backups;
    for (const BackupName& name : state.backups.names()) {
        backups.push_back(state.backups.describe(name));
    }
    return backups;
}

Result<BackupInfo> create_backup(AppState& state) {
    TRY(require_unlocked(state));
    const BackupName name = TRY(state.backups.create(BackupKind::Manual, now_seconds(state)));
    return state.backups.describe(name);
}

Result<void> restore_backup(AppState& state, const std::string& name) {
    TRY(require_unlocked(state));
    const auto path = state.backups.find(name);
    if (!path) {
        return AppError::backup_not_found(name);
    }
    state.daily_backup.wait();
    // The backup is read to its last page while it is copied, and nothing of the diary changes
    // before both are done, so that a damaged backup never replaces a diary that works.
    auto problem = std::async(std::launch::async, [&] { return unreadable_reason(*path); });
    const std::filesystem::path staged = TRY(state.backups.stage(*path, CopyForm::WriteAheadLog));
    const RemovedOnExit staged_file{staged};
    if (auto reason = problem.get()) {
        return AppError::backup_unreadable(std::move(*reason));
    }
    std::optional<CarriedSync> carried;
    {
        auto connection = state.db.lock();
        carried = TRY(sync_to_carry(connection));
    }
    // The diary as it was becomes the safety copy by a second name, or by a copy where the
    // folder of backups is on another file system.
    TRY(state.db.replace_file(staged, [&](const std::filesystem::path& current) {
        return state.backups.adopt(current, BackupKind::BeforeRestore, now_seconds(state));
    }));
    // The photos the backup kept come back after the diary as it was has kept its own. The diary
    // is replaced by now, so the command has done what it answers for: a photo that could not be
    // brought back shows as unavailable in its entry, and the backup still holds it.
    static_cast<void>(state.backups.restore_photos(*path));
    state.photos.recount();
    // The restored diary goes on syncing. Should that fail, it does not sync, as a backup from
    // before syncing would not, and the folder can be chosen again: the restore itself is done.
    {
        auto connection = state.db.lock();
        static_cast<void>(carried ? carry_sync(connection, *carried) : renew_device(connection));
    }
    state.data_key.empty();
    return {};
}

void start_daily_backup(AppState& state) {
    state.daily_backup.start_if_due(now_seconds(state));
}

}  // namespace quillnest
