#pragma once

#include "base/result.hpp"
#include "crypto/secret_bytes.hpp"
#include "db/connection.hpp"
#include "db/entry_columns.hpp"
#include "db/sealed_scan.hpp"
#include "db/sealed_text.hpp"
#include "db/statement.hpp"
#include "models/diary_entry.hpp"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace quillnest {

using EntryVisitor = std::function<void(const DiaryEntryView&)>;
using EntryWork = std::function<Result<void>(const EntryColumns&)>;

enum class Access { Read, Write };

// Whether a commit waits for the disk. A deferred commit may be lost to a power cut, never torn:
// the log keeps commits in order, and the next commit that waits carries it to the disk. For
// writes that can be made again from elsewhere, never for what a command acknowledges.
enum class Commit { Durable, Deferred };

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

    // Hands every entry to `visit`, newest date first, then newest creation first; sealed fields
    // are opened with `key`.
    Result<void> get_entries(const DataKey& key, const EntryVisitor& visit);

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
        // The ciphers of the call holding the lock.
        SealedTextSlot sealed;
        // Statements every call runs, prepared once for the connection's life.
        std::map<std::string, Statement, std::less<>> statements{};
    };

    Database(Connection connection, std::filesystem::path path, std::unique_ptr<Guard> guard);

    // A connection to the file, set up as every connection of the program is, with whatever
    // tables and index the file lacks created, and the sealed-text functions of `slot`.
    static Result<Connection> connect(const std::filesystem::path& path, SealedTextSlot& slot);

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
    // The statement for `sql`, prepared once for the connection's life; the caller resets it
    // when done, so that it holds nothing between calls.
    Result<Statement*> prepare_cached(std::string_view sql);
    // Whether the file has a table of this name: the tables of features a diary has never used
    // are made only when it first does.
    Result<bool> has_table(std::string_view name);
    // Whether this diary seals its entries; read inside the caller's transaction, if any.
    Result<StoredForm> stored_form();
    // Runs statements one after another; each commits on its own and the first failure stops.
    Result<void> execute_batch(const char* sql);
    // Runs statements as one transaction: all of them take effect, or, at the first failure,
    // none of them.
    Result<void> execute_transaction(const char* sql);
    // Runs `body` as one transaction: its writes all take effect, or, when it fails, none.
    Result<void> transaction(const std::function<Result<void>()>& body,
                             Commit commit = Commit::Durable);
    // Runs `body` as one transaction that only reads, so that its statements see one state.
    Result<void> read_transaction(const std::function<Result<void>()>& body);
    // Runs `work` as one transaction with the SQL for the entries in the form this diary keeps
    // them in, read inside the same transaction; sealed fields are opened and sealed with `key`.
    // A stored value that does not open fails the call with a Crypto error.
    Result<void> with_entries(const DataKey& key, Access access, const EntryWork& work,
                              Commit commit = Commit::Durable);
    // The slot behind the sealed-text functions, for work that brings ciphers of its own.
    [[nodiscard]] SealedTextSlot& sealed_text() const { return m_guard.sealed; }
    // Rows changed by the most recent INSERT, UPDATE or DELETE.
    [[nodiscard]] std::int64_t changes() const;
    // The bare connection, for the SQLite calls that take one (the online backup API).
    [[nodiscard]] sqlite3* handle() const { return m_connection; }

  private:
    friend class Database;
    Locked(sqlite3* connection, Guard& guard);

    Result<void> run_transaction(std::string_view begin, const std::function<Result<void>()>& body);
    Result<void> execute_cached(std::string_view sql);
    Result<void> entries_in_transaction(const DataKey& key, const EntryWork& work);

    sqlite3* m_connection;
    Guard& m_guard;
    std::unique_lock<std::mutex> m_lock;
    int m_exceptions_on_entry;
};

// Maps one row selected as "id,title,content,mood,weather,tags,date,created_at,updated_at".
Result<DiaryEntryView> entry_from_row(const Statement& row);

// The nine columns of such a row, and the five of them a sealing diary seals.
inline constexpr int entry_column_count = 9;
inline constexpr std::array<SealedColumn, 5> sealed_entry_columns{{
    {.index = 1, .name = "title"},
    {.index = 2, .name = "content"},
    {.index = 3, .name = "mood"},
    {.index = 4, .name = "weather"},
    {.index = 5, .name = "tags"},
}};

// The entry of the nine texts of such a row, as a SealedScan hands them over.
DiaryEntryView entry_from_texts(std::span<const std::string> texts);

// Binds the nine fields as ?1 to ?9, in the same order.
Result<void> bind_entry(Statement& statement, const DiaryEntry& entry);

// Steps through every row of such a query; any failing row fails the whole list, and what was
// already handed out must then be thrown away.
Result<void> visit_entries(Statement& rows, const EntryVisitor& visit);

}  // namespace quillnest
