#pragma once

#include "db/connection.hpp"
#include "db/statement.hpp"
#include "errors/result.hpp"
#include "models/diary_entry.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

namespace quillnest {

using EntryVisitor = std::function<void(const DiaryEntryView&)>;

// The one SQLite connection of the process, behind its own lock. Every statement of the
// program runs while holding that lock, so SQLite's own mutex is not used.
class Database {
  public:
    class Locked;

    // Opens or creates the file, switches it to write-ahead logging, turns on foreign keys and
    // creates whatever tables and index are missing.
    static Result<Database> open(const std::filesystem::path& path);

    // Waits for the connection lock. A lock left poisoned by an operation that ended abnormally
    // stops the program, because the connection's state can no longer be trusted.
    [[nodiscard]] Locked lock();

    // Hands every entry to `visit`, newest date first, then newest creation first.
    Result<void> get_entries(const EntryVisitor& visit);

    // The file this connection has open.
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

    // Gives `keep` the current file, closed with every committed write in it and no log beside
    // it, to link under another name; then renames `replacement` over the file and goes on with
    // a connection to it. A crash at any point leaves one whole database under the file's name:
    // the old or the new. Fails, changing nothing, while another connection has the file open.
    Result<void> replace_file(
        const std::filesystem::path& replacement,
        const std::function<Result<std::filesystem::path>(const std::filesystem::path& current)>&
            keep);

  private:
    struct Guard {
        std::mutex mutex;
        bool poisoned = false;
    };

    Database(Connection connection, std::filesystem::path path);

    // A connection to the file, set up as every connection of the program is, with whatever
    // tables and index the file lacks created.
    static Result<Connection> connect(const std::filesystem::path& path);

    Result<void> leave_write_ahead_log();

    Connection m_connection;
    std::filesystem::path m_path;
    std::unique_ptr<Guard> m_guard;
};

// The connection while its lock is held; the lock is released when this goes out of scope.
class Database::Locked {
  public:
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    Locked(Locked&&) = delete;
    Locked& operator=(Locked&&) = delete;
    ~Locked();

    Result<Statement> prepare(std::string_view sql);
    // Runs statements one after another; each commits on its own and the first failure stops.
    Result<void> execute_batch(const char* sql);
    // Runs statements as one transaction: all of them take effect, or, at the first failure,
    // none of them.
    Result<void> execute_transaction(const char* sql);
    // Runs `body` as one transaction: its writes all take effect, or, when it fails, none.
    Result<void> transaction(const std::function<Result<void>()>& body);
    // Rows changed by the most recent INSERT, UPDATE or DELETE.
    [[nodiscard]] std::int64_t changes() const;
    // The bare connection, for the SQLite calls that take one (the online backup API).
    [[nodiscard]] sqlite3* handle() const { return m_connection; }

  private:
    friend class Database;
    Locked(sqlite3* connection, Guard& guard);

    sqlite3* m_connection;
    Guard& m_guard;
    std::unique_lock<std::mutex> m_lock;
    int m_exceptions_on_entry;
};

// Maps one row selected as "id,title,content,mood,weather,tags,date,created_at,updated_at".
Result<DiaryEntryView> entry_from_row(const Statement& row);

// Binds the nine fields as ?1 to ?9, in the same order.
Result<void> bind_entry(Statement& statement, const DiaryEntry& entry);

// Steps through every row of such a query; any failing row fails the whole list, and what was
// already handed out must then be thrown away.
Result<void> visit_entries(Statement& rows, const EntryVisitor& visit);

}  // namespace quillnest
