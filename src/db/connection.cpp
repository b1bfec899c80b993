/*
 * Opens SQLite connections and runs SQL text on them, turning failures into database errors.
 */
#include "db/connection.hpp"

#include "db/statement.hpp"

namespace quillnest {

Result<Connection> open_connection(const std::filesystem::path& path, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands out a handle even when opening fails, so it is owned before the result
    // is checked; without one, only the code can supply a message.
    Connection connection(raw);
    if (rc != SQLITE_OK) {
        if (!connection) {
            return AppError::database({.sqlite_code = rc, .message = sqlite3_errstr(rc)});
        }
        return AppError::database(last_error(connection.get()));
    }
    return connection;
}

Result<void> execute(sqlite3* connection, const char* sql) {
    if (sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return AppError::database(last_error(connection));
    }
    return {};
}

}  // namespace quillnest
