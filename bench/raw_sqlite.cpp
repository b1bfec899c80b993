/*
 * Wraps SQLite connections and prepared statements thinly, turning failures to open, prepare, bind
 * or step into exceptions that carry SQLite's own message. A connection is opened first,
 * statements are prepared on it, then bound, stepped and reset for the next use. A statement keeps
 * a plain pointer to its connection for error messages, so the connection must outlive it. The
 * whole-database copy opens a target connection of its own.
 */
#include "raw_sqlite.hpp"

#include <stdexcept>

namespace quillnest::bench {

namespace {

[[noreturn]] void fail(sqlite3* connection) {
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(connection));
}

}  // namespace

RawConnection::RawConnection(const std::filesystem::path& path) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Ownership is taken before the check because SQLite usually returns a handle even when
    // opening fails, and that handle must still be closed.
    m_connection.reset(raw);
    if (rc != SQLITE_OK) {
        fail(raw);
    }
    sqlite3_busy_timeout(raw, 5000);
    execute("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
}

void RawConnection::execute(const char* sql) {
    if (sqlite3_exec(m_connection.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(m_connection.get());
    }
}

RawStatement::RawStatement(const RawConnection& connection, std::string_view sql)
    : m_connection(connection.get()) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_connection, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
        SQLITE_OK) {
        fail(m_connection);
    }
    m_statement.reset(raw);
}

void RawStatement::bind_text(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may change or go away
    // before the statement runs.
    if (sqlite3_bind_text(m_statement.get(), index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
        fail(m_connection);
    }
}

void RawStatement::bind_row(const Row& row) {
    int index = 0;
    for (const std::string* value : {&row.id, &row.title, &row.content, &row.mood, &row.weather,
                                     &row.tags, &row.date, &row.created_at, &row.updated_at}) {
        bind_text(++index, *value);
    }
}

bool RawStatement::step() {
    const int rc = sqlite3_step(m_statement.get());
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        fail(m_connection);
    }
    return false;
}

void RawStatement::run() {
    while (step()) {
    }
    reset();
}

void RawStatement::reset() {
    sqlite3_reset(m_statement.get());
    // A reset alone keeps the old bindings; clearing them makes each parameter NULL until it is
    // bound again.
    sqlite3_clear_bindings(m_statement.get());
}

std::string RawStatement::text(int column) const {
    // The text is fetched before its size because the fetch may convert the value, and the size
    // then describes the UTF-8 form. SQL NULL becomes an empty string.
    const auto* bytes = sqlite3_column_text(m_statement.get(), column);
    const int size = sqlite3_column_bytes(m_statement.get(), column);
    return bytes == nullptr
               ? std::string()
               : std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

long long RawStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement.get(), column);
}

std::vector<Row> read_rows(RawStatement& query) {
    std::vector<Row> rows;
    while (query.step()) {
        rows.push_back({query.text(0), query.text(1), query.text(2), query.text(3), query.text(4),
                        query.text(5), query.text(6), query.text(7), query.text(8)});
    }
    query.reset();
    return rows;
}

void backup_file(const RawConnection& source, const std::filesystem::path& target) {
    struct Closer {
        void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
    };
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(target.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const std::unique_ptr<sqlite3, Closer> destination(raw);
    if (rc != SQLITE_OK) {
        fail(raw);
    }
    sqlite3_backup* backup = sqlite3_backup_init(raw, "main", source.get(), "main");
    if (backup == nullptr) {
        fail(raw);
    }
    const int stepped = sqlite3_backup_step(backup, -1);
    // Finishing runs even after a failed step, since it frees the backup object. Backup errors are
    // kept on the target connection, which is why `raw` supplies the message.
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        fail(raw);
    }
}

}  // namespace quillnest::bench
