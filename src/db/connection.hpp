#pragma once

#include "base/result.hpp"

#include <sqlite3.h>

#include <filesystem>
#include <memory>

namespace quillnest {

struct ConnectionCloser {
    void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};

// A SQLite connection, closed when it goes out of scope.
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Opens the file with these flags. The program never shares one connection between threads
// without its own lock, so SQLite's mutex is always left out.
Result<Connection> open_connection(const std::filesystem::path& path, int flags);

// Runs statements one after another; the first failure stops them and is the answer.
Result<void> execute(sqlite3* connection, const char* sql);

}  // namespace quillnest
