#include "commands/backup_commands.hpp"

#include "commands/lock_gate.hpp"
#include "db/snapshot.hpp"

namespace quillnest {

namespace {

std::chrono::sys_seconds now_seconds(const AppState& state) {
    return std::chrono::floor<std::chrono::seconds>(state.clock->now());
}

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
    // Read to its last page before anything is written, so that a damaged backup never
    // replaces a diary that works.
    auto source = open_diary_file(*path, FileCheck::TablesAndPages);
    if (!source) {
        return AppError::backup_unreadable(std::move(source).error());
    }
    state.backups.wait();
    TRY(state.backups.create(BackupKind::BeforeRestore, now_seconds(state)));
    TRY(replace_database(state.db.lock().handle(), source->get()));
    state.data_key.empty();
    return {};
}

void start_daily_backup(AppState& state) {
    state.backups.start_daily_if_due(now_seconds(state));
}

}  // namespace quillnest
