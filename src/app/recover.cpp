/*
 * Tests whether the diary database opens and, when it does not, swaps in a copy of the newest
 * backup that does. Diary and backups go through the same check, so a file accepted as a backup
 * would also pass as the diary. The recovery runs in a fixed order: choose and stage the copy,
 * move the log files, link the damaged database aside, rename the copy into place, sync the
 * directory, and last restore the photos.
 */
#include "app/recover.hpp"

#include "app/data_dir.hpp"
#include "backup/backup_folder.hpp"
#include "commands/app_state.hpp"
#include "db/snapshot.hpp"

#include <system_error>

namespace quillnest {

namespace {

BackupFolder store_in(const std::filesystem::path& data_dir) {
    return {data_dir / database_file_name, data_dir / backup_directory_name};
}

std::string failed(const std::string& what, const std::error_code& error) {
    return what + ": " + error.message();
}

}  // namespace

std::optional<BackupName> newest_readable_backup(const std::filesystem::path& data_dir) {
    const BackupFolder backups = store_in(data_dir);
    // The first backup that opens wins, so the result is the newest only because names() is relied
    // on to list newest first.
    for (const BackupName& name : backups.names()) {
        if (open_diary_file(backups.directory() / name.text(), FileCheck::TablesAndPages)) {
            return name;
        }
    }
    return std::nullopt;
}

bool diary_needs_recovery(const std::filesystem::path& data_dir) {
    return !open_diary_file(data_dir / database_file_name, FileCheck::TablesAndPages);
}

std::expected<std::vector<std::string>, std::string> recover_from_backup(
    const std::filesystem::path& data_dir, std::chrono::sys_seconds now) {
    BackupFolder backups = store_in(data_dir);
    const auto backup = newest_readable_backup(data_dir);
    // This check comes before anything is staged or moved, which is what lets the message say that
    // nothing was changed.
    if (!backup) {
        return std::unexpected("没有可读取的备份: " + (data_dir / backup_directory_name).string() +
                               " 中没有完好的备份文件, 未做任何改动");
    }
    const std::filesystem::path database = data_dir / database_file_name;
    // Byte for byte: the diary file is the backup's until the program next opens it.
    auto copied = backups.stage(backups.directory() / backup->text(), CopyForm::AsItIs);
    // The copy is staged before the log files move, so a failed copy leaves the diary and its logs
    // under their own names.
    if (!copied) {
        return std::unexpected(copied.error().display());
    }
    const std::filesystem::path& staged = *copied;

    std::vector<std::string> done;
    // Adding the same suffix to this name keeps the set together:
    // `quillnest.db.damaged-<time>-wal` is the name SQLite looks for beside
    // `quillnest.db.damaged-<time>`.
    const std::string aside = database.string() + ".damaged-" + compact_utc(now);
    std::error_code error;
    // The log goes first: a stale -wal beside the restored file would be replayed into it. The
    // damaged file itself is linked aside and then replaced in one rename.
    for (const char* side : {"-wal", "-shm"}) {
        const std::filesystem::path file = database.string() + side;
        // symlink_status looks at the entry itself, so a link whose target is gone is still found
        // and moved.
        if (std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
            std::filesystem::rename(file, aside + side, error);
            if (error) {
                std::filesystem::remove(staged, error);
                return std::unexpected(failed("无法移动 " + file.string(), error));
            }
            done.push_back("已将 " + file.string() + " 移到 " + aside + side);
        }
    }
    // A missing diary has nothing to keep, and the rename below then simply creates the file.
    if (std::filesystem::exists(std::filesystem::symlink_status(database, error))) {
        // The link gives the damaged file a second name while the first stays in use. It fails if
        // that second name is taken, so a file set aside earlier is not overwritten.
        std::filesystem::create_hard_link(database, aside, error);
        if (error) {
            std::filesystem::remove(staged, error);
            return std::unexpected(failed("无法保留损坏的数据库 " + database.string(), error));
        }
        done.push_back("已将损坏的数据库移到 " + aside);
    }
    std::filesystem::rename(staged, database, error);
    if (error) {
        return std::unexpected(failed("无法替换 " + database.string(), error));
    }
    // The rename is a change to the directory, so the directory is what gets synced.
    if (auto synced = sync_path(data_dir); !synced) {
        return std::unexpected(synced.error().display());
    }
    done.push_back("已从备份 " + backup->text() + " (" + rfc3339_utc(backup->created) +
                   ") 恢复日记到 " + database.string());
    // The diary is replaced by now: a photo problem is told beside it, never as a failure.
    if (auto photos = backups.restore_photos(backups.directory() / backup->text()); !photos) {
        done.push_back("部分照片未能恢复（仍在备份中）: " + photos.error().display());
    }
    return done;
}

}  // namespace quillnest
