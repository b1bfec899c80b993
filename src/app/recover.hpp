#pragma once

#include "models/backup_name.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// The newest backup in the data directory's backup folder that reads to its last page.
std::optional<BackupName> newest_readable_backup(const std::filesystem::path& data_dir);

// Whether the diary in the data directory is missing or cannot be read to its last page.
bool diary_needs_recovery(const std::filesystem::path& data_dir);

// Sets the damaged diary (and its -wal and -shm files) aside as quillnest.db.damaged-<time>,
// then puts a copy of the newest readable backup in its place. At every moment the data
// directory holds either the damaged diary or the restored one, never a half-copied file. The
// answer is what was done, a line per step, or why nothing was.
std::expected<std::vector<std::string>, std::string> recover_from_backup(
    const std::filesystem::path& data_dir, std::chrono::sys_seconds now);

}  // namespace quillnest
