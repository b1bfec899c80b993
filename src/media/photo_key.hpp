#pragma once

#include "base/result.hpp"
#include "crypto/secret_bytes.hpp"
#include "db/database.hpp"

#include <optional>

namespace quillnest {

// The key sealed photos are sealed under: made once, at random, the first time a photo is
// sealed, and kept in the table `photo_key` wrapped under the data key. A new master password
// wraps it again in the same transaction that seals the entries again, so that no photo file
// changes and a crash never leaves photos under a key the diary no longer has.

// The photo key, or nothing while the diary has none.
Result<std::optional<DataKey>> read_photo_key(Database::Locked& connection,
                                              const DataKey& data_key);

// The photo key, made and stored first when the diary has none.
Result<DataKey> photo_key_for_sealing(Database::Locked& connection, const DataKey& data_key);

// For the transaction that replaces the data key.
Result<void> rewrap_photo_key(Database::Locked& connection, const DataKey& old_key,
                              const DataKey& new_key);

// The photo key as the diary stores it, wrapped; nothing while it has none. For copying it into
// a backup sealed under the same data key.
Result<std::optional<std::string>> wrapped_photo_key(Database::Locked& connection);
// Stores a wrapped photo key in a diary file opened on its own connection.
Result<void> store_wrapped_photo_key(sqlite3* connection, const std::string& wrapped_key);

// For a wipe's transaction.
inline constexpr const char* drop_photo_key_sql = "DROP TABLE IF EXISTS photo_key;";

}  // namespace quillnest
