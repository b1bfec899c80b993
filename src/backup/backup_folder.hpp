#pragma once

#include "backup/photo_pool.hpp"
#include "base/result.hpp"
#include "db/snapshot.hpp"
#include "models/backup_info.hpp"
#include "models/backup_name.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace quillnest {

// The folder of backups beside the diary: snapshots of the live database under names that say
// when and why each was made. Each backup keeps the photos the diary had when it was made (see
// PhotoPool).
class BackupFolder {
  public:
    BackupFolder(std::filesystem::path database, std::filesystem::path directory);

    [[nodiscard]] const std::filesystem::path& directory() const { return m_directory; }

    // Every file in the folder that has a backup's name, newest first.
    [[nodiscard]] std::vector<BackupName> names() const;
    // The path of the backup with exactly this name, when the folder holds one.
    [[nodiscard]] std::optional<std::filesystem::path> find(std::string_view name) const;
    // Size and entry count, read from the file itself.
    [[nodiscard]] BackupInfo describe(const BackupName& name) const;

    // Writes a consistent snapshot of the live database, read on a connection of its own. The
    // file appears under its backup name only once it is complete and on the disk.
    Result<BackupName> create(BackupKind kind, std::chrono::sys_seconds now);
    // Makes `file`, a whole diary database that nothing writes any more, a backup of this kind
    // by giving it a backup name as well, and answers that name's path. Where the folder is on
    // another file system than the file, the backup is a copy instead.
    Result<std::filesystem::path> adopt(const std::filesystem::path& file, BackupKind kind,
                                        std::chrono::sys_seconds now);
    // A copy of the backup at `source`, in the given form and on the disk under a temporary
    // name beside the database, for the caller to rename over it or delete. A crash leaves it to
    // be deleted by the next restore.
    Result<std::filesystem::path> stage(const std::filesystem::path& source, CopyForm form);

    // Replaces the backup by a copy of it that `change` has rewritten, under the same name. The
    // copy is made and changed in the folder and takes the name only once it is on the disk,
    // so a failure or a crash leaves the backup as it was.
    Result<void> rewrite(const BackupName& name,
                         const std::function<Result<void>(const std::filesystem::path&)>& change);
    // Deletes one backup.
    Result<void> remove(const BackupName& name);

    // Puts the photos the backup at `backup` kept into the diary's folder of photos.
    Result<void> restore_photos(const std::filesystem::path& backup) const;
    // Seals the photos a backup kept, for a backup whose entries are sealed.
    Result<void> seal_photos(const BackupName& name, const DataKey& photo_key);

    // Deletes the automatic backups beyond the newest `kept`, and the photos only they kept.
    void keep_newest_automatic(std::size_t kept);

    // Deletes every backup; files in the folder that are not backups stay.
    Result<void> remove_all();

  private:
    // The backup's file and its list of photos, leaving the pool to be collected.
    Result<void> remove_file(const BackupName& name);
    Result<void> prepare_directory() const;
    Result<void> replace_by_changed_copy(
        const std::filesystem::path& backup, const std::filesystem::path& copy,
        const std::function<Result<void>(const std::filesystem::path&)>& change) const;
    // Gives `file` the first free backup name of this kind and time.
    Result<BackupName> claim(const std::filesystem::path& file, BackupKind kind,
                             std::chrono::sys_seconds now) const;
    // Has `write` fill a new temporary file in the folder, then claims it as `claim` does; the
    // temporary name is gone afterwards, whatever happened.
    Result<BackupName> claim_written(
        const std::function<Result<void>(const std::filesystem::path&)>& write, BackupKind kind,
        std::chrono::sys_seconds now) const;
    // Keeps the diary's photos for a backup just claimed; deletes the backup when they cannot be.
    Result<BackupName> keep_photos(Result<BackupName> claimed);
    void collect_photos();

    const std::filesystem::path m_database;
    const std::filesystem::path m_directory;
    PhotoPool m_photos;
};

}  // namespace quillnest
