#pragma once

#include "base/result.hpp"
#include "crypto/secret_bytes.hpp"
#include "db/entry_columns.hpp"
#include "db/sealed_text.hpp"
#include "db/statement.hpp"

#include <sqlite3.h>

namespace quillnest {

// The form the diary on this connection keeps its entries in. A diary that seals them has a
// table `encryption`, made when sealing was switched on and dropped when it was switched off, so
// that a diary that never used it keeps exactly its original tables.
Result<StoredForm> read_stored_form(sqlite3* connection);

// The query behind read_stored_form, for a caller that keeps it prepared, and its answer.
inline constexpr const char* stored_form_sql =
    "SELECT COUNT(*) FROM sqlite_schema WHERE type='table' AND name='encryption'";
Result<StoredForm> read_stored_form(Statement& query);

// One side of a conversion: a form, and for the sealed form the key of its seal.
struct Sealing {
    StoredForm form;
    const DataKey* key = nullptr;
};

// Rewrites every entry's text fields from one form into the other, or from one key to another,
// and records the new form; for the caller's transaction, on a connection whose sealed-text
// functions belong to `slot`. A value that does not open fails it with a Crypto error.
Result<void> convert_entries(sqlite3* connection, SealedTextSlot& slot, const Sealing& from,
                             const Sealing& to);

// Rebuilds the database file from its live rows and empties the log, so that no free page and no
// stale log frame keeps what the rows held before. Another connection reading the file at the
// time makes this fail.
Result<void> compact_and_clear_log(sqlite3* connection);

}  // namespace quillnest
