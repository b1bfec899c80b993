#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "models/backup_info.hpp"

#include <string>
#include <vector>

namespace quillnest {

// Every backup in the folder, newest first.
Result<std::vector<BackupInfo>> list_backups(AppState& state);

// A backup made now, at the person's request.
Result<BackupInfo> create_backup(AppState& state);

// Replaces the whole diary by the named backup, after writing a backup of the diary as it was,
// then locks: the restored diary may have another master password.
Result<void> restore_backup(AppState& state, const std::string& name);

// After an unlock: starts the daily automatic backup when one is due, without waiting for it.
void start_daily_backup(AppState& state);

}  // namespace quillnest
