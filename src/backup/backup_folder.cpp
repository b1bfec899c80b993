#include "backup/backup_folder.hpp"

#include "base/clock.hpp"
#include "base/random_id.hpp"
#include "db/snapshot.hpp"
#include "media/photo_store.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <functional>
#include <system_error>

namespace quillnest {

namespace {

// A failed backup has always been shown to the person as a database error, whatever failed; the
// words after the kind say which file.
AppError file_error(const std::string& what, const std::error_code& error) {
    return AppError::database(
        {.sqlite_code = std::nullopt, .message = what + ": " + error.message()});
}

bool is_plain_file(const std::filesystem::path& path) {
    std::error_code error;
    // A link is never followed: a backup is a file this program wrote into the folder.
    return std::filesystem::symlink_status(path, error).type() ==
           std::filesystem::file_type::regular;
}

constexpr std::string_view temporary_prefix = ".quillnest-backup-";
constexpr std::string_view temporary_suffix = ".tmp";

// A name no backup and no other writer uses: the process and a random part.
std::filesystem::path temporary_name(const std::filesystem::path& directory) {
    return directory / (std::string(temporary_prefix) + std::to_string(getpid()) + "-" +
                        random_hex(8) + std::string(temporary_suffix));
}

// The process that was writing this temporary file, when it has ended: a crash or a kill in the
// middle of a backup leaves its file behind, and nothing else would ever remove it.
bool abandoned(std::string_view name) {
    if (!name.starts_with(temporary_prefix) || !name.ends_with(temporary_suffix)) {
        return false;
    }
    name.remove_prefix(temporary_prefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc{} || end == name.data() + name.size() || *end != '-' || pid <= 0) {
        return false;
    }
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

bool same_file_system(const std::filesystem::path& file, const std::filesystem::path& directory) {
    struct stat file_status{};
    struct stat directory_status{};
    return ::stat(file.c_str(), &file_status) == 0 &&
           ::stat(directory.c_str(), &directory_status) == 0 &&
           file_status.st_dev == directory_status.st_dev;
}

void remove_abandoned_temporaries(const std::filesystem::path& directory) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (abandoned(entry.path().filename().native())) {
            std::filesystem::remove_all(entry.path(), error);
        }
    }
}

}  // namespace

BackupFolder::BackupFolder(std::filesystem::path database, std::filesystem::path directory)
    : m_database(std::move(database)),
      m_directory(std::move(directory)),
      m_photos(m_database.parent_path() / photo_directory_name, m_directory) {}

std::vector<BackupName> BackupFolder::names() const {
    std::vector<BackupName> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_directory, error)) {
        auto name = BackupName::parse(entry.path().filename().native());
        if (name && is_plain_file(entry.path())) {
            found.push_back(*name);
        }
    }
    std::ranges::sort(found, [](const BackupName& a, const BackupName& b) {
        if (a.newer_than(b) != b.newer_than(a)) {
            return a.newer_than(b);
        }
        return a.text() > b.text();
    });
    return found;
}

std::optional<std::filesystem::path> BackupFolder::find(std::string_view name) const {
    const auto parsed = BackupName::parse(name);
    if (!parsed) {
        return std::nullopt;
    }
    std::filesystem::path path = m_directory / parsed->text();
    if (!is_plain_file(path)) {
        return std::nullopt;
    }
    return path;
}

BackupInfo BackupFolder::describe(const BackupName& name) const {
    const std::filesystem::path path = m_directory / name.text();
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::optional<std::int64_t> entries;
    if (auto file = open_diary_file(path, FileCheck::Tables)) {
        if (auto count = count_entries(file->get())) {
            entries = *count;
        }
    }
    return {
        .name = name.text(),
        .created_at = rfc3339_utc(name.created),
        .size_bytes = error ? 0 : static_cast<std::int64_t>(size),
        .entries = entries,
        .kind = std::string(kind_text(name.kind)),
    };
}

Result<void> BackupFolder::prepare_directory() const {
    if (::mkdir(m_directory.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        return file_error("无法创建备份目录 " + m_directory.string(),
                          std::error_code(errno, std::generic_category()));
    }
    remove_abandoned_temporaries(m_directory);
    return {};
}

Result<BackupName> BackupFolder::claim(const std::filesystem::path& file, BackupKind kind,
                                       std::chrono::sys_seconds now) const {
    // A hard link claims the name only if no other backup has it, so two backups made in the
    // same second, even by two processes, never overwrite each other.
    for (BackupName name{.created = now, .kind = kind, .sequence = 1};
         name.sequence <= BackupName::max_sequence; ++name.sequence) {
        const std::filesystem::path target = m_directory / name.text();
        if (::link(file.c_str(), target.c_str()) == 0) {
            TRY(sync_path(m_directory));
            return name;
        }
        if (errno != EEXIST) {
            return file_error("无法写入备份 " + target.string(),
                              std::error_code(errno, std::generic_category()));
        }
    }
    return AppError::database({.sqlite_code = std::nullopt, .message = "备份名称已用尽"});
}

Result<BackupName> BackupFolder::claim_written(
    const std::function<Result<void>(const std::filesystem::path&)>& write, BackupKind kind,
    std::chrono::sys_seconds now) const {
    const std::filesystem::path temporary = temporary_name(m_directory);
    TRY(write(temporary));
    auto claimed = claim(temporary, kind, now);
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return claimed;
}

Result<BackupName> BackupFolder::keep_photos(Result<BackupName> claimed) {
    if (!claimed) {
        return claimed;
    }
    const std::filesystem::path backup = m_directory / claimed->text();
    if (auto kept = m_photos.keep_live(backup); !kept) {
        std::error_code ignored;
        std::filesystem::remove(backup, ignored);
        PhotoPool::forget(backup);
        return std::move(kept).error();
    }
    return claimed;
}

Result<BackupName> BackupFolder::create(BackupKind kind, std::chrono::sys_seconds now) {
    TRY(prepare_directory());
    // Read on a connection of its own, whose read transaction sees one consistent state. The
    // photos are kept after it, so that every photo its entries refer to is still there.
    return keep_photos(claim_written(
        [this](const std::filesystem::path& target) -> Result<void> {
            auto reader = open_reader(m_database);
            if (!reader) {
                return std::move(reader).error();
            }
            return write_snapshot(reader->get(), target);
        },
        kind, now));
}

Result<std::filesystem::path> BackupFolder::adopt(const std::filesystem::path& file,
                                                  BackupKind kind, std::chrono::sys_seconds now) {
    TRY(prepare_directory());
    if (!same_file_system(file, m_directory)) {
        // A hard link cannot cross file systems; a folder of backups kept on another disk
        // gets a copy, claimed under its name the way a new backup is.
        const BackupName copied = TRY(keep_photos(claim_written(
            [&file](const std::filesystem::path& target) {
                return write_file_copy(file, target, CopyForm::AsItIs);
            },
            kind, now)));
        return m_directory / copied.text();
    }
    std::error_code error;
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
    if (error) {
        return file_error("无法设置权限 " + file.string(), error);
    }
    return m_directory / TRY(keep_photos(claim(file, kind, now))).text();
}

Result<std::filesystem::path> BackupFolder::stage(const std::filesystem::path& source,
                                                  CopyForm form) {
    // Beside the database, so that renaming it over the database never crosses file systems.
    const std::filesystem::path beside = m_database.parent_path();
    remove_abandoned_temporaries(beside);
    std::filesystem::path temporary = temporary_name(beside);
    TRY(write_file_copy(source, temporary, form));
    return temporary;
}

Result<void> BackupFolder::rewrite(
    const BackupName& name,
    const std::function<Result<void>(const std::filesystem::path&)>& change) {
    TRY(prepare_directory());
    const std::filesystem::path copy = temporary_name(m_directory);
    auto replaced = replace_by_changed_copy(m_directory / name.text(), copy, change);
    if (!replaced) {
        std::error_code ignored;
        std::filesystem::remove(copy, ignored);
    }
    return replaced;
}

Result<void> BackupFolder::replace_by_changed_copy(
    const std::filesystem::path& backup, const std::filesystem::path& copy,
    const std::function<Result<void>(const std::filesystem::path&)>& change) const {
    TRY(write_file_copy(backup, copy, CopyForm::AsItIs));
    TRY(change(copy));
    TRY(sync_path(copy));
    if (::rename(copy.c_str(), backup.c_str()) != 0) {
        return file_error("无法替换备份 " + backup.string(),
                          std::error_code(errno, std::generic_category()));
    }
    return sync_path(m_directory);
}

Result<void> BackupFolder::remove_file(const BackupName& name) {
    std::error_code error;
    std::filesystem::remove(m_directory / name.text(), error);
    if (error) {
        return file_error("无法删除备份 " + name.text(), error);
    }
    PhotoPool::forget(m_directory / name.text());
    return {};
}

Result<void> BackupFolder::remove(const BackupName& name) {
    TRY(remove_file(name));
    collect_photos();
    return sync_path(m_directory);
}

Result<void> BackupFolder::restore_photos(const std::filesystem::path& backup) const {
    return m_photos.restore(backup);
}

Result<void> BackupFolder::seal_photos(const BackupName& name, const DataKey& photo_key) {
    TRY(m_photos.seal(m_directory / name.text(), photo_key));
    // The plain copies it no longer lists go unless another backup still does.
    collect_photos();
    return {};
}

void BackupFolder::collect_photos() {
    std::vector<std::filesystem::path> kept;
    for (const BackupName& name : names()) {
        kept.push_back(m_directory / name.text());
    }
    m_photos.collect(kept);
}

void BackupFolder::keep_newest_automatic(std::size_t kept) {
    std::size_t automatic = 0;
    for (const BackupName& name : names()) {
        if (name.kind == BackupKind::Auto && ++automatic > kept) {
            std::error_code ignored;
            std::filesystem::remove(m_directory / name.text(), ignored);
            PhotoPool::forget(m_directory / name.text());
        }
    }
    collect_photos();
}

Result<void> BackupFolder::remove_all() {
    const std::vector<BackupName> all = names();
    for (const BackupName& name : all) {
        TRY(remove_file(name));
    }
    if (!all.empty()) {
        TRY(sync_path(m_directory));
    }
    // The whole pool goes, so it is not looked through for what the other backups still list.
    return m_photos.remove_all();
}

}  // namespace quillnest
