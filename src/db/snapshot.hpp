#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace quillnest {

enum class FileCheck { Tables, TablesAndPages };

// Opens a diary file read-only and checks that it holds the diary's three tables with their
// columns; `TablesAndPages` also reads every page, so that a damaged or truncated file is found
// before anything is copied from it. A failure is the reason, in words a person can act on.
std::expected<Connection, std::string> open_diary_file(const std::filesystem::path& path,
                                                       FileCheck check);

// A read-only connection to the live diary, whose read transaction sees one consistent state
// while the program's own connection goes on writing.
Result<Connection> open_reader(const std::filesystem::path& path);

// How many entries the diary file on this connection holds.
Result<std::int64_t> count_entries(sqlite3* connection);

// Copies the whole database of `source` into a new file `target` (which must not exist yet),
// readable by this user only and on the disk before this returns. What a failure leaves at
// `target` is removed.
Result<void> write_snapshot(sqlite3* source, const std::filesystem::path& target);

// How a copy of a database file is marked: as the file was, or for write-ahead logging.
enum class CopyForm { AsItIs, WriteAheadLog };

// Copies the database file `source`, which no connection writes and which has no log beside it,
// into a new file `target` (which must not exist yet), readable by this user only and on the
// disk before this returns. A copy marked for write-ahead logging, the form of the diary's own
// file, needs no write from the first connection to it, so a crash then leaves no journal beside
// it. What a failure leaves at `target` is removed.
Result<void> write_file_copy(const std::filesystem::path& source,
                             const std::filesystem::path& target, CopyForm form);

// Flushes a file, or a directory after an entry in it was created, renamed or removed.
Result<void> sync_path(const std::filesystem::path& path);

}  // namespace quillnest
