/*
 * Guards the diary's data key with the master password. Setup makes a random data key, wraps it
 * under a key derived from the password and a new salt, and stores salt, verifier and wrapped key
 * in a single row. Unlocking reads that row, checks the password, derives the wrapping key again
 * and puts the data key into the slot of the application state. Locking empties the slot and
 * leaves the row alone, so the same password can fill it again.
 */
#include "commands/vault_commands.hpp"

#include "base/random.hpp"
#include "crypto/base64.hpp"
#include "crypto/key_derivation.hpp"
#include "crypto/key_wrap.hpp"
#include "db/stored_form.hpp"
#include "media/photo_key.hpp"
#include "sync/sync_engine.hpp"

#include <array>

namespace quillnest {

namespace {

constexpr std::size_t kdf_salt_bytes = 16;

struct StoredRecord {
    std::string salt;
    std::string verifier;
    std::string encrypted_data_key;
};

// Looks for the row with id 1, the one write_record stores; without it the answer is the "not set"
// error, not an empty record.
Result<StoredRecord> read_record(AppState& state) {
    auto connection = state.db.lock();
    Statement row = TRY(connection.prepare(
        "SELECT salt, verifier, encrypted_data_key FROM master_key WHERE id = 1"));
    if (!TRY(row.step())) {
        return AppError::master_password_not_set();
    }
    StoredRecord record{
        .salt = TRY(row.column_text(0)),
        .verifier = TRY(row.column_text(1)),
        .encrypted_data_key = TRY(row.column_text(2)),
    };
    return record;
}

// The fixed id 1 together with OR REPLACE keeps the table at one row: a second write takes the
// place of the first.
Result<void> write_record(Database::Locked& connection, const StoredRecord& record) {
    Statement insert = TRY(connection.prepare(
        "INSERT OR REPLACE INTO master_key (id, salt, verifier, encrypted_data_key) VALUES (1, "
        "?1, ?2, ?3)"));
    TRY(insert.bind_text(1, record.salt));
    TRY(insert.bind_text(2, record.verifier));
    TRY(insert.bind_text(3, record.encrypted_data_key));
    TRY(insert.step());
    return {};
}

// Sealed entries follow the data key: they are sealed again under the new key in the same
// transaction that stores the record wrapping it, so that the diary never holds entries its
// record cannot open. The sync key and the photo key are wrapped again in it.
Result<void> rekey_and_write(Database::Locked& connection, const StoredRecord& record,
                             const std::optional<HeldKey>& old_key, const DataKey& new_key) {
    if (TRY(connection.stored_form()) == StoredForm::Sealed) {
        TRY(convert_entries(
            connection.handle(), connection.sealed_text(),
            {.form = StoredForm::Sealed, .key = old_key ? &old_key->key() : nullptr},
            {.form = StoredForm::Sealed, .key = &new_key}));
    }
    // Without an old key there is nothing to unwrap the sync and photo keys with, so they are left
    // untouched.
    if (old_key) {
        TRY(rewrap_sync_key(connection, *old_key, new_key));
        TRY(rewrap_photo_key(connection, *old_key, new_key));
    }
    return write_record(connection, record);
}

}  // namespace

Result<bool> check_has_master_password(AppState& state) {
    auto connection = state.db.lock();
    Statement count = TRY(connection.prepare("SELECT COUNT(*) FROM master_key"));
    // COUNT(*) yields a row even for an empty table, so there is no need to test whether the step
    // found one.
    TRY(count.step());
    return TRY(count.column_int64(0)) > 0;
}

Result<void> setup_master_password(AppState& state, const SecretBytes& password) {
    // Replacing an existing master password needs the unlocked state.
    const std::optional<HeldKey> old_key = state.data_key.hold();
    if (!old_key && TRY(check_has_master_password(state))) {
        return AppError::app_locked();
    }

    std::array<unsigned char, kdf_salt_bytes> salt{};
    fill_random(salt);
    // The record does not store this cost. unlock derives with the cost held in the state, which
    // must equal the one used here, or it gets a different wrapping key.
    const KeyEncryptionKey kek = TRY(derive_kek(password.bytes(), salt, state.argon2_cost));
    std::string verifier = TRY(make_verifier(password.bytes(), state.argon2_cost));
    DataKey data_key;
    fill_random(data_key.bytes());
    std::string wrapped = TRY(wrap_data_key(kek, data_key));

    // Padded to match the decoding in unlock: the 16 salt bytes become 24 characters, the last two
    // of them "=".
    const StoredRecord record{.salt = base64_encode(salt, Padding::Required),
                              .verifier = std::move(verifier),
                              .encrypted_data_key = std::move(wrapped)};
    // Taken only now, so that the deliberately slow password computations above do not hold the
    // database.
    auto connection = state.db.lock();
    TRY(connection.transaction(
        [&] { return rekey_and_write(connection, record, old_key, data_key); }));
    // Filled only after the transaction succeeds; an earlier return leaves the old key in the
    // slot, matching the record still stored.
    state.data_key.fill(data_key);
    return {};
}

Result<void> unlock(AppState& state, const SecretBytes& password) {
    // On a working database the only reason the record cannot be read is that none exists.
    auto record = read_record(state);
    if (!record) {
        return AppError::master_password_not_set();
    }
    // Checked before unwrapping, so that a wrong password gets its own error and not a general
    // crypto failure.
    if (TRY(check_verifier(password.bytes(), record->verifier)) == VerifierMatch::Mismatch) {
        return AppError::master_password_wrong();
    }
    auto salt = base64_decode(record->salt, Padding::Required);
    if (!salt) {
        return AppError::crypto(salt.error());
    }
    const KeyEncryptionKey kek =
        TRY(derive_kek(password.bytes(), salt->bytes(), state.argon2_cost));
    const DataKey data_key = TRY(unwrap_data_key(kek, record->encrypted_data_key));
    state.data_key.fill(data_key);
    return {};
}

bool is_unlocked(const AppState& state) {
    return state.data_key.is_filled();
}

void lock(AppState& state) {
    state.data_key.empty();
}

}  // namespace quillnest
