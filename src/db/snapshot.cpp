#include "db/snapshot.hpp"

#include "db/entry_rows.hpp"
#include "db/statement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

namespace quillnest {

namespace {

// Every column each table must have, read the way the commands read them.
std::array<std::string, 3> table_probes() {
    return {
        "SELECT " + std::string(entry_column_names) + " FROM diary_entries LIMIT 0",
        "SELECT id,salt,verifier,encrypted_data_key FROM master_key LIMIT 0",
        "SELECT id,auto_lock_minutes,default_mood FROM settings LIMIT 0",
    };
}

AppError system_error(std::string_view what, int error_number) {
    return AppError::database(
        {.sqlite_code = std::nullopt,
         .message = std::string(what) + ": " + std::generic_category().message(error_number)});
}

// The whole database of `source` into `destination`, in one step of the online backup API.
Result<void> copy_pages(sqlite3* destination, sqlite3* source) {
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (backup == nullptr) {
        return AppError::database(last_error(destination));
    }
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        return AppError::database(last_error(destination));
    }
    return {};
}

// Fills the empty file at `target` with a copy of `source` and leaves it on the disk.
Result<void> fill_snapshot(sqlite3* source, const std::filesystem::path& target) {
    // The file is flushed and renamed into place by the caller, and a crash before that leaves
    // only a temporary file, so SQLite's own journal and syncing would be wasted work here.
    const Connection destination = TRY(open_connection(target, SQLITE_OPEN_READWRITE));
    TRY(execute(destination.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"));
    TRY(copy_pages(destination.get(), source));
    // The copied header says write-ahead log, which would make every later reader of the
    // snapshot create -wal and -shm files beside it; a snapshot is never written again.
    TRY(execute(destination.get(), "PRAGMA journal_mode=DELETE;"));
    return sync_path(target);
}

// The file format's write and read versions, 2 and 2 for write-ahead logging. With no log
// beside the file, they are all that tells the two forms apart.
constexpr off_t format_versions_offset = 18;
constexpr std::array<unsigned char, 2> write_ahead_log_versions{2, 2};

// Makes a fresh copy private, marks it as asked and puts it on the disk.
Result<void> finish_copy(const std::filesystem::path& copy, CopyForm form) {
    const int descriptor = ::open(copy.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return system_error("无法打开 " + copy.string(), errno);
    }
    const bool marked =
        form == CopyForm::AsItIs ||
        ::pwrite(descriptor, write_ahead_log_versions.data(), write_ahead_log_versions.size(),
                 format_versions_offset) == static_cast<ssize_t>(write_ahead_log_versions.size());
    const bool done =
        ::fchmod(descriptor, S_IRUSR | S_IWUSR) == 0 && marked && ::fsync(descriptor) == 0;
    const int error_number = errno;
    ::close(descriptor);
    if (!done) {
        return system_error("无法写入磁盘 " + copy.string(), error_number);
    }
    return {};
}

}  // namespace

std::expected<Connection, std::string> open_diary_file(const std::filesystem::path& path,
                                                       FileCheck check) {
    auto connection = open_connection(path, SQLITE_OPEN_READONLY);
    if (!connection) {
        return std::unexpected(connection.error().display());
    }
    sqlite3* handle = connection->get();
    for (const std::string& probe : table_probes()) {
        if (!Statement::prepare(handle, probe)) {
            return std::unexpected(std::string("不是日记数据库 (") + sqlite3_errmsg(handle) + ")");
        }
    }
    if (check == FileCheck::TablesAndPages) {
        auto verdict = Statement::prepare(handle, "PRAGMA quick_check(1)");
        if (!verdict) {
            return std::unexpected(verdict.error().display());
        }
        auto row = verdict->step();
        if (!row || !*row) {
            return std::unexpected(std::string("文件已损坏 (") + sqlite3_errmsg(handle) + ")");
        }
        auto text = verdict->column_text(0);
        if (!text || *text != "ok") {
            return std::unexpected("文件已损坏 (" + text.value_or("?") + ")");
        }
    }
    return std::move(*connection);
}

Result<Connection> open_reader(const std::filesystem::path& path) {
    return open_connection(path, SQLITE_OPEN_READONLY);
}

Result<std::int64_t> count_entries(sqlite3* connection) {
    Statement count = TRY(Statement::prepare(connection, "SELECT COUNT(*) FROM diary_entries"));
    TRY(count.step());
    return count.column_int64(0);
}

Result<void> write_snapshot(sqlite3* source, const std::filesystem::path& target) {
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return system_error("无法创建备份文件", errno);
    }
    ::close(descriptor);
    auto written = fill_snapshot(source, target);
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
    }
    return written;
}

Result<void> write_file_copy(const std::filesystem::path& source,
                             const std::filesystem::path& target, CopyForm form) {
    std::error_code error;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::none, error);
    if (error == std::errc::file_exists) {
        return system_error("无法创建 " + target.string(), error.value());
    }
    auto written = error ? system_error("无法复制 " + source.string(), error.value())
                         : finish_copy(target, form);
    if (!written) {
        std::filesystem::remove(target, error);
    }
    return written;
}

Result<void> sync_path(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return system_error("无法打开 " + path.string(), errno);
    }
    const int synced = ::fsync(descriptor);
    const int error_number = errno;
    ::close(descriptor);
    if (synced != 0) {
        return system_error("无法写入磁盘 " + path.string(), error_number);
    }
    return {};
}

}  // namespace quillnest
