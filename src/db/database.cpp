#include "db/database.hpp"

#include "base/fatal.hpp"
#include "db/entry_rows.hpp"
#include "db/sealed_scan.hpp"
#include "db/snapshot.hpp"
#include "db/stored_form.hpp"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <system_error>
#include <utility>

namespace quillnest {

namespace {

constexpr int busy_timeout_ms = 5000;
// A transaction that writes many rows (a device joining a synced diary, an import, a restore,
// sealing every entry) keeps up to 2,048 changed pages (8 MB) in memory until it commits, rather
// than writing them into the log whenever the default cache of about 500 pages fills; the cache
// drops back to its default size once the transaction ends. The file is read through a memory
// map of up to 256 MB: a sync pass looks up a thousand scattered rows and their stamps, and
// each page the small cache no longer holds costs a system call without it.
constexpr const char* connection_pragmas =
    "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA cache_spill=2048; "
    "PRAGMA mmap_size=268435456;";

// One statement a line, each written as it will stand in sqlite_master.
constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS master_key (id INTEGER PRIMARY KEY CHECK (id = 1), salt TEXT NOT "
    "NULL, verifier TEXT NOT NULL, encrypted_data_key TEXT NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS diary_entries (id TEXT PRIMARY KEY, title TEXT NOT NULL, content "
    "TEXT DEFAULT '', mood TEXT DEFAULT '😊', weather TEXT DEFAULT '☀️', tags TEXT DEFAULT '', "
    "date TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);\n"
    "CREATE TABLE IF NOT EXISTS settings (id INTEGER PRIMARY KEY CHECK (id = 1), "
    "auto_lock_minutes INTEGER DEFAULT 5, default_mood TEXT DEFAULT '😊');\n"
    "CREATE INDEX IF NOT EXISTS idx_diary_date ON diary_entries(date);\n";

// Links `file` aside through `keep`, then puts `replacement` in its place.
Result<void> rename_over(
    const std::filesystem::path& file, const std::filesystem::path& replacement,
    const std::function<Result<std::filesystem::path>(const std::filesystem::path&)>& keep) {
    const std::filesystem::path kept = TRY(keep(file));
    if (::rename(replacement.c_str(), file.c_str()) != 0) {
        const int error_number = errno;
        // The kept name may be the diary itself under a second name, which goes on being
        // written: it cannot stay a backup.
        std::error_code ignored;
        std::filesystem::remove(kept, ignored);
        return AppError::database({.sqlite_code = std::nullopt,
                                   .message = "无法替换 " + file.string() + ": " +
                                              std::generic_category().message(error_number)});
    }
    return sync_path(file.parent_path());
}

std::string all_entries_sql() {
    return "SELECT " + std::string(entry_column_names) +
           " FROM diary_entries ORDER BY date DESC, created_at DESC";
}

// Sealed values of the whole list are opened here rather than through SQL, on two threads: the
// same text at a fraction of the cost of a function call into the statement per value.
Result<void> visit_all(Database::Locked& connection, const EntryColumns& columns,
                       const EntryVisitor& visit) {
    Statement rows = TRY(connection.prepare(all_entries_sql()));
    if (columns.cipher() == nullptr) {
        return visit_entries(rows, visit);
    }
    SealedScan scan(*columns.cipher(), entry_column_count, sealed_entry_columns);
    return scan.run(rows, [&](SealedScan::Row row) -> Result<void> {
        visit(entry_from_texts(row));
        return {};
    });
}

}  // namespace

Database::Database(Connection connection, std::filesystem::path path, std::unique_ptr<Guard> guard)
    : m_connection(std::move(connection)), m_path(std::move(path)), m_guard(std::move(guard)) {}

Result<Connection> Database::connect(const std::filesystem::path& path, SealedTextSlot& slot) {
    Connection connection =
        TRY(open_connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI));
    // The app and quillnest-cli may share the file; a brief lock held by the other is waited
    // for instead of being reported as an error.
    sqlite3_busy_timeout(connection.get(), busy_timeout_ms);
    TRY(execute(connection.get(), connection_pragmas));
    TRY(execute(connection.get(), schema));
    TRY(slot.attach(connection.get()));
    return connection;
}

Result<Database> Database::open(const std::filesystem::path& path) {
    auto guard = std::make_unique<Guard>();
    Connection connection = TRY(connect(path, guard->sealed));
    return Database(std::move(connection), path, std::move(guard));
}

Result<void> Database::replace_file(
    const std::filesystem::path& replacement,
    const std::function<Result<std::filesystem::path>(const std::filesystem::path&)>& keep) {
    const Locked held = lock();
    TRY(leave_write_ahead_log());
    m_guard->statements.clear();
    m_connection.reset();
    auto replaced = rename_over(m_path, replacement, keep);
    // Whichever file now has the name, old or new, is the diary from here on.
    auto reopened = connect(m_path, m_guard->sealed);
    if (!reopened) {
        fatal("数据库无法重新打开: " + reopened.error().display());
    }
    m_connection = std::move(*reopened);
    return replaced;
}

Result<void> Database::leave_write_ahead_log() {
    // Leaving copies the log into the file and deletes it. SQLite allows it only to the one
    // connection that has the file open, so another process using the diary makes this fail
    // before anything has moved.
    Statement mode = TRY(Statement::prepare(m_connection.get(), "PRAGMA journal_mode=DELETE"));
    TRY(mode.step());
    if (TRY(mode.column_text(0)) != "delete") {
        return AppError::database(
            {.sqlite_code = std::nullopt, .message = "数据库正被另一个连接使用"});
    }
    return {};
}

Database::Locked Database::lock() {
    return {m_connection.get(), *m_guard};
}

Database::Locked::Locked(sqlite3* connection, Guard& guard)
    : m_connection(connection),
      m_guard(guard),
      m_lock(guard.mutex),
      m_exceptions_on_entry(std::uncaught_exceptions()) {
    if (m_guard.poisoned) {
        fatal("内部错误: 数据库连接在一次操作异常中断后不可再用");
    }
}

Database::Locked::~Locked() {
    // Unwinding through here means an operation ended abnormally halfway through its
    // statements; later users must not carry on with the connection in that state.
    if (std::uncaught_exceptions() > m_exceptions_on_entry) {
        m_guard.poisoned = true;
    }
}

Result<Statement> Database::Locked::prepare(std::string_view sql) {
    return Statement::prepare(m_connection, sql);
}

Result<void> Database::Locked::execute_batch(const char* sql) {
    return execute(m_connection, sql);
}

Result<void> Database::Locked::execute_transaction(const char* sql) {
    return transaction([&] { return execute(m_connection, sql); });
}

Result<void> Database::Locked::transaction(const std::function<Result<void>()>& body,
                                           Commit commit) {
    if (commit == Commit::Durable) {
        return run_transaction("BEGIN IMMEDIATE", body);
    }
    // In write-ahead mode the normal level skips only the flush at commit.
    TRY(execute_cached("PRAGMA synchronous=NORMAL"));
    auto done = run_transaction("BEGIN IMMEDIATE", body);
    auto restored = execute_cached("PRAGMA synchronous=FULL");
    TRY(std::move(done));
    return restored;
}

Result<void> Database::Locked::read_transaction(const std::function<Result<void>()>& body) {
    return run_transaction("BEGIN", body);
}

Result<Statement*> Database::Locked::prepare_cached(std::string_view sql) {
    auto found = m_guard.statements.find(sql);
    if (found == m_guard.statements.end()) {
        found = m_guard.statements.emplace(std::string(sql), TRY(prepare(sql))).first;
    }
    return &found->second;
}

Result<void> Database::Locked::execute_cached(std::string_view sql) {
    Statement& statement = *TRY(prepare_cached(sql));
    auto stepped = statement.step();
    // After a failed step the reset repeats its failure, which is already the answer.
    static_cast<void>(statement.reset());
    return stepped ? Result<void>() : Result<void>(std::move(stepped).error());
}

Result<bool> Database::Locked::has_table(std::string_view name) {
    Statement& query =
        *TRY(prepare_cached("SELECT COUNT(*) FROM sqlite_schema WHERE type='table' AND name=?1"));
    const ResetOnExit done(query);
    TRY(query.bind_text(1, name));
    TRY(query.step());
    return TRY(query.column_int64(0)) > 0;
}

Result<StoredForm> Database::Locked::stored_form() {
    Statement& found = *TRY(prepare_cached(stored_form_sql));
    auto form = read_stored_form(found);
    static_cast<void>(found.reset());
    return form;
}

Result<void> Database::Locked::with_entries(const DataKey& key, Access access,
                                            const EntryWork& work, Commit commit) {
    const auto body = [&] {
        return entries_in_transaction(key, work);
    };
    return access == Access::Read ? read_transaction(body) : transaction(body, commit);
}

Result<void> Database::Locked::entries_in_transaction(const DataKey& key, const EntryWork& work) {
    const EntryColumns columns(TRY(stored_form()));
    if (columns.form() == StoredForm::Plain) {
        return work(columns);
    }
    EntryCipher cipher = TRY(EntryCipher::create(key));
    const SealedTextSlot::Use use(m_guard.sealed, &cipher, &cipher);
    return use.answer(work(EntryColumns(StoredForm::Sealed, &cipher)));
}

namespace {

// Rolls back a transaction still open when it goes, however its body ended: a failure, whose
// answer is the first one, or an exception such as an allocation that failed. Rolling back only
// drops what the transaction holds in memory and in the log's uncommitted tail, so it needs no
// room on the disk.
class RollbackUnlessEnded {
  public:
    explicit RollbackUnlessEnded(sqlite3* connection) : m_connection(connection) {}
    RollbackUnlessEnded(const RollbackUnlessEnded&) = delete;
    RollbackUnlessEnded& operator=(const RollbackUnlessEnded&) = delete;
    RollbackUnlessEnded(RollbackUnlessEnded&&) = delete;
    RollbackUnlessEnded& operator=(RollbackUnlessEnded&&) = delete;
    ~RollbackUnlessEnded() {
        if (sqlite3_get_autocommit(m_connection) == 0) {
            static_cast<void>(execute(m_connection, "ROLLBACK"));
        }
    }

  private:
    sqlite3* m_connection;
};

}  // namespace

Result<void> Database::Locked::run_transaction(std::string_view begin,
                                               const std::function<Result<void>()>& body) {
    TRY(execute_cached(begin));
    const RollbackUnlessEnded end(m_connection);
    auto done = body();
    if (done) {
        done = execute_cached("COMMIT");
    }
    return done;
}

std::int64_t Database::Locked::changes() const {
    return sqlite3_changes64(m_connection);
}

Result<DiaryEntryView> entry_from_row(const Statement& row) {
    DiaryEntryView entry{
        .id = TRY(row.column_text_view(0)),
        .title = TRY(row.column_text_view(1)),
        .content = TRY(row.column_text_view(2)),
        .mood = TRY(row.column_text_view(3)),
        .weather = TRY(row.column_text_view(4)),
        .tags = TRY(row.column_text_view(5)),
        .date = TRY(row.column_text_view(6)),
        .created_at = TRY(row.column_text_view(7)),
        .updated_at = TRY(row.column_text_view(8)),
    };
    return entry;
}

Result<void> bind_entry(Statement& statement, const DiaryEntry& entry) {
    int index = 0;
    for (const std::string* value :
         {&entry.id, &entry.title, &entry.content, &entry.mood, &entry.weather, &entry.tags,
          &entry.date, &entry.created_at, &entry.updated_at}) {
        TRY(statement.bind_text(++index, *value));
    }
    return {};
}

Result<void> Database::get_entries(const DataKey& key, const EntryVisitor& visit) {
    Locked connection = lock();
    return connection.with_entries(key, Access::Read, [&](const EntryColumns& columns) {
        return visit_all(connection, columns, visit);
    });
}

DiaryEntryView entry_from_texts(std::span<const std::string> texts) {
    return {
        .id = texts[0],
        .title = texts[1],
        .content = texts[2],
        .mood = texts[3],
        .weather = texts[4],
        .tags = texts[5],
        .date = texts[6],
        .created_at = texts[7],
        .updated_at = texts[8],
    };
}

Result<void> visit_entries(Statement& rows, const EntryVisitor& visit) {
    while (TRY(rows.step())) {
        visit(TRY(entry_from_row(rows)));
    }
    return {};
}

}  // namespace quillnest
