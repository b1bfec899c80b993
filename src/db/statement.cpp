/*
 * Wraps SQLite's prepared-statement calls so that a failure comes back as an AppError holding the
 * connection's own code and message. A caller prepares, binds parameters counted from 1, steps
 * while the answer is true, and reads columns counted from 0 from the row just reached. The column
 * readers look at the stored type before they fetch the value, because SQLite's own accessors
 * convert without a word. The views they return point into memory that SQLite owns.
 */
#include "db/statement.hpp"

#include "base/utf8.hpp"

#include <limits>

namespace quillnest {

namespace {

std::string_view type_name(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "Integer";
        case SQLITE_FLOAT:
            return "Real";
        case SQLITE_TEXT:
            return "Text";
        case SQLITE_BLOB:
            return "Blob";
        default:
            return "Null";
    }
}

}  // namespace

// Reads state that the next call on the same connection may overwrite, so it is called straight
// after the failure. The extended code tells more than the basic one: 517 is a busy snapshot,
// where the basic code is just 5, busy.
DbError last_error(sqlite3* connection) {
    return {.sqlite_code = sqlite3_extended_errcode(connection),
            .message = sqlite3_errmsg(connection)};
}

Statement::Statement(sqlite3* connection, sqlite3_stmt* statement)
    : m_connection(connection), m_statement(statement) {}

Result<Statement> Statement::prepare(sqlite3* connection, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    // The length is passed, so `sql` needs no terminating zero. SQLite compiles the first
    // statement in the text and does not report where it stopped.
    const int rc =
        sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    // Takes ownership before the result is checked, so every return below finalises what was
    // prepared. After a failure `raw` is null and there is nothing to finalise.
    Statement statement(connection, raw);
    if (rc != SQLITE_OK) {
        return AppError::database(last_error(connection));
    }
    return statement;
}

Result<void> Statement::bind_text(int index, std::string_view value) {
    // SQLite takes its own copy, so a temporary value may be bound.
    return bind_text_as(index, value, SQLITE_TRANSIENT);
}

// SQLite keeps just the pointer, so the bytes must neither move nor change until reset() clears
// the binding, another value is bound in its place or the statement is gone.
Result<void> Statement::bind_text_kept(int index, std::string_view value) {
    return bind_text_as(index, value, SQLITE_STATIC);
}

Result<void> Statement::bind_text_as(int index, std::string_view value,
                                     sqlite3_destructor_type lifetime) {
    // SQLite binds NULL for a null pointer; an empty text must stay an empty text.
    const char* data = value.data() != nullptr ? value.data() : "";
    // This fails for an index the SQL does not have, and for a statement that has been stepped and
    // not yet reset.
    if (sqlite3_bind_text64(m_statement.get(), index, data, value.size(), lifetime, SQLITE_UTF8) !=
        SQLITE_OK) {
        return AppError::database(last_error(m_connection));
    }
    return {};
}

Result<void> Statement::bind_blob(int index, std::string_view bytes) {
    // A null pointer would bind NULL, and an empty blob must stay an empty blob.
    if (sqlite3_bind_blob64(m_statement.get(), index, bytes.data() != nullptr ? bytes.data() : "",
                            bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK) {
        return AppError::database(last_error(m_connection));
    }
    return {};
}

Result<void> Statement::reset() {
    // sqlite3_reset repeats the error of the last step, so a code here does not mean that the
    // reset itself failed. The bindings are cleared either way, before the code is looked at.
    const int rc = sqlite3_reset(m_statement.get());
    sqlite3_clear_bindings(m_statement.get());
    if (rc != SQLITE_OK) {
        return AppError::database(last_error(m_connection));
    }
    return {};
}

Result<void> Statement::bind_int64(int index, std::int64_t value) {
    if (sqlite3_bind_int64(m_statement.get(), index, value) != SQLITE_OK) {
        return AppError::database(last_error(m_connection));
    }
    return {};
}

// A statement that returns no rows, such as a plain INSERT, does all its work in the first call
// and answers false. A busy database or a broken constraint is an error.
Result<bool> Statement::step() {
    switch (sqlite3_step(m_statement.get())) {
        case SQLITE_ROW:
            return true;
        case SQLITE_DONE:
            return false;
        default:
            return AppError::database(last_error(m_connection));
    }
}

// No SQLite code is given, since the mismatch is found here and not by SQLite. A NULL in a column
// `title` read as text gives "Invalid column type Null at index: 2, name: title".
AppError Statement::column_type_error(int index) const {
    const char* name = sqlite3_column_name(m_statement.get(), index);
    return AppError::database(
        {.sqlite_code = std::nullopt,
         .message = "Invalid column type " +
                    std::string(type_name(sqlite3_column_type(m_statement.get(), index))) +
                    " at index: " + std::to_string(index) +
                    ", name: " + (name != nullptr ? name : "?")});
}

Result<std::string> Statement::column_text(int index) const {
    return std::string(TRY(column_text_view(index)));
}

Result<std::string_view> Statement::column_text_view(int index) const {
    sqlite3_stmt* statement = m_statement.get();
    if (sqlite3_column_type(statement, index) != SQLITE_TEXT) {
        return column_type_error(index);
    }
    // The text is fetched before its length, because fetching may convert it to UTF-8 and change
    // the byte count. The type is already known to be text, so a null pointer means the fetch
    // failed.
    const auto* bytes = sqlite3_column_text(statement, index);
    if (bytes == nullptr) {
        return AppError::database(last_error(m_connection));
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): SQLite hands out unsigned char
    const auto* chars = reinterpret_cast<const char*>(bytes);
    const std::string_view text(chars,
                                static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
    // SQLite stores text without checking its encoding, so broken UTF-8 is stopped here before a
    // caller sees it.
    if (auto problem = utf8_problem(text)) {
        const char* name = sqlite3_column_name(statement, index);
        return AppError::database(
            {.sqlite_code = std::nullopt,
             .message = "Conversion error from type Text at index: " + std::to_string(index) +
                        ", name: " + (name != nullptr ? name : "?") + ": " + *problem});
    }
    return text;
}

Result<std::string_view> Statement::column_blob_view(int index) const {
    sqlite3_stmt* statement = m_statement.get();
    if (sqlite3_column_type(statement, index) != SQLITE_BLOB) {
        return column_type_error(index);
    }
    const void* bytes = sqlite3_column_blob(statement, index);
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, index));
    // SQLite gives a null pointer for an empty blob too, so null counts as a failure only when the
    // size is above zero.
    if (bytes == nullptr && size > 0) {
        return AppError::database(last_error(m_connection));
    }
    return bytes == nullptr ? std::string_view()
                            : std::string_view(static_cast<const char*>(bytes), size);
}

// A failed fetch also gives nothing, so the caller cannot tell it from a value of another type.
std::optional<std::string_view> Statement::column_bytes_view(int index) const {
    sqlite3_stmt* statement = m_statement.get();
    if (sqlite3_column_type(statement, index) != SQLITE_TEXT) {
        return std::nullopt;
    }
    const auto* bytes = sqlite3_column_text(statement, index);
    if (bytes == nullptr) {
        return std::nullopt;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): SQLite hands out unsigned char
    return std::string_view(reinterpret_cast<const char*>(bytes),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, index)));
}

Result<std::int64_t> Statement::column_int64(int index) const {
    // A real such as 3.0 is refused as well, not cut to 3.
    if (sqlite3_column_type(m_statement.get(), index) != SQLITE_INTEGER) {
        return column_type_error(index);
    }
    return sqlite3_column_int64(m_statement.get(), index);
}

Result<std::int32_t> Statement::column_int32(int index) const {
    const std::int64_t value = TRY(column_int64(index));
    // 2147483647 passes and 2147483648 is an error; the cast alone would turn the latter into
    // -2147483648.
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return AppError::database({.sqlite_code = std::nullopt,
                                   .message = "Integer " + std::to_string(value) +
                                              " out of range at index " + std::to_string(index)});
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace quillnest
