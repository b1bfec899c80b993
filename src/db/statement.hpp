#pragma once

#include "base/result.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

// The SQLite error of the last failed call on this connection.
DbError last_error(sqlite3* connection);

// One prepared statement, finalised when it goes out of scope. A statement never outlives the
// connection lock it was prepared under.
class Statement {
  public:
    static Result<Statement> prepare(sqlite3* connection, std::string_view sql);

    Result<void> bind_text(int index, std::string_view value);
    // Binds without a copy, for a value that stays as it is until the statement is reset.
    Result<void> bind_text_kept(int index, std::string_view value);
    Result<void> bind_int64(int index, std::int64_t value);
    Result<void> bind_blob(int index, std::string_view bytes);

    // Makes the statement ready to run again, its parameters unbound.
    Result<void> reset();

    // Advances to the next row: true when a row is ready, false when the statement is done.
    Result<bool> step();

    // Column readers accept only a value of their own type: a NULL, a number or a blob where
    // text is wanted is a failure, never a silent conversion.
    [[nodiscard]] Result<std::string> column_text(int index) const;
    // The same text without a copy, valid until the statement steps again.
    [[nodiscard]] Result<std::string_view> column_text_view(int index) const;
    // The bytes of a text value as they are, unchecked, for a value that is checked otherwise;
    // nothing for a value of another type.
    [[nodiscard]] std::optional<std::string_view> column_bytes_view(int index) const;
    // A blob's bytes without a copy, valid until the statement steps again.
    [[nodiscard]] Result<std::string_view> column_blob_view(int index) const;
    [[nodiscard]] Result<std::int64_t> column_int64(int index) const;
    [[nodiscard]] Result<std::int32_t> column_int32(int index) const;

  private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };

    Statement(sqlite3* connection, sqlite3_stmt* statement);

    // Binds a text that SQLite copies, or, with SQLITE_STATIC, one it reads where it stands.
    Result<void> bind_text_as(int index, std::string_view value, sqlite3_destructor_type lifetime);
    [[nodiscard]] AppError column_type_error(int index) const;

    sqlite3* m_connection;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
};

// Resets a statement kept prepared for the connection's life when its caller is done with it,
// however the caller leaves, so that it holds no read lock and no bound value between calls.
class ResetOnExit {
  public:
    explicit ResetOnExit(Statement& statement) : m_statement(statement) {}
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;
    ResetOnExit(ResetOnExit&&) = delete;
    ResetOnExit& operator=(ResetOnExit&&) = delete;
    // A failed step has already given its answer; the reset repeats it.
    ~ResetOnExit() { static_cast<void>(m_statement.reset()); }

  private:
    Statement& m_statement;
};

}  // namespace quillnest
