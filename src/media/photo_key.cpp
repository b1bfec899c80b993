/*
 * Keeps the key that photos are sealed under in a one-row table, wrapped under the data key. Reads
 * treat a missing table and a missing row alike, as no key yet, and the sealing path then makes a
 * random one. Writes share one statement pair that creates the table when needed, and a changed
 * data key rewraps the same photo key.
 */
#include "media/photo_key.hpp"

#include "base/random.hpp"
#include "crypto/key_wrap.hpp"

namespace quillnest {

namespace {

Result<std::optional<std::string>> wrapped(Database::Locked& connection) {
    // SQLite refuses to prepare a SELECT on a table that does not exist, so a diary that has never
    // stored a key would otherwise report an error.
    if (!TRY(connection.has_table("photo_key"))) {
        return std::nullopt;
    }
    Statement row = TRY(connection.prepare("SELECT wrapped_key FROM photo_key WHERE id = 1"));
    if (!TRY(row.step())) {
        return std::nullopt;
    }
    return TRY(row.column_text(0));
}

Result<void> store(Database::Locked& connection, const std::string& wrapped_key) {
    return store_wrapped_photo_key(connection.handle(), wrapped_key);
}

}  // namespace

Result<std::optional<std::string>> wrapped_photo_key(Database::Locked& connection) {
    return wrapped(connection);
}

Result<void> store_wrapped_photo_key(sqlite3* connection, const std::string& wrapped_key) {
    TRY(execute(connection,
                "CREATE TABLE IF NOT EXISTS photo_key (id INTEGER PRIMARY KEY CHECK (id = 1), "
                "wrapped_key TEXT NOT NULL)"));
    // The id is fixed at 1, so a second store replaces the first row instead of adding another.
    Statement write = TRY(Statement::prepare(
        connection, "INSERT OR REPLACE INTO photo_key (id, wrapped_key) VALUES (1, ?1)"));
    TRY(write.bind_text(1, wrapped_key));
    TRY(write.step());
    return {};
}

Result<std::optional<DataKey>> read_photo_key(Database::Locked& connection,
                                              const DataKey& data_key) {
    const auto stored = TRY(wrapped(connection));
    if (!stored) {
        return std::nullopt;
    }
    return TRY(unwrap_data_key(data_key, *stored));
}

Result<DataKey> photo_key_for_sealing(Database::Locked& connection, const DataKey& data_key) {
    DataKey key;
    // The key is returned only after the transaction's result is checked: photos sealed under a
    // key that was never stored could not be opened again.
    const auto found = connection.transaction([&]() -> Result<void> {
        auto stored = TRY(read_photo_key(connection, data_key));
        if (stored) {
            key = *stored;
            return {};
        }
        fill_random(key.bytes());
        const std::string wrapped_key = TRY(wrap_data_key(data_key, key));
        return store(connection, wrapped_key);
    });
    TRY(found);
    return key;
}

Result<void> rewrap_photo_key(Database::Locked& connection, const DataKey& old_key,
                              const DataKey& new_key) {
    const auto stored = TRY(wrapped(connection));
    if (!stored) {
        return {};
    }
    // The old key must be the one the row is wrapped under. The store comes last, so a failed
    // unwrap or wrap leaves the row as it was.
    const DataKey key = TRY(unwrap_data_key(old_key, *stored));
    const std::string wrapped_key = TRY(wrap_data_key(new_key, key));
    return store(connection, wrapped_key);
}

}  // namespace quillnest
