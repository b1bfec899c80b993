#include "commands/encryption_commands.hpp"

#include "commands/lock_gate.hpp"
#include "db/snapshot.hpp"
#include "db/stored_form.hpp"
#include "media/photo_key.hpp"

namespace quillnest {

namespace {

// What becomes of a backup when the diary is sealed.
enum class BackupFate { Kept, Sealed, Removed };

Result<StoredForm> current_form(AppState& state) {
    auto connection = state.db.lock();
    return connection.stored_form();
}

// The wrapped data key of a diary file; an empty text when it has no master password.
Result<std::string> wrapped_key(sqlite3* connection) {
    Statement row = TRY(
        Statement::prepare(connection, "SELECT encrypted_data_key FROM master_key WHERE id = 1"));
    if (!TRY(row.step())) {
        return std::string();
    }
    return row.column_text(0);
}

// A sealed backup stays. A plain one made under the diary's data key can be sealed under it;
// one made under another key, or one that cannot be read, would stay plain, and goes.
BackupFate fate_of(const std::filesystem::path& backup, std::string_view diary_key) {
    auto file = open_diary_file(backup, FileCheck::Tables);
    if (!file) {
        return BackupFate::Removed;
    }
    const auto form = read_stored_form(file->get());
    if (form && *form == StoredForm::Sealed) {
        return BackupFate::Kept;
    }
    const auto key = wrapped_key(file->get());
    return form && key && *key == diary_key ? BackupFate::Sealed : BackupFate::Removed;
}

// The photo key of a diary whose photos are sealed, as the diary keeps it and opened.
struct PhotoKey {
    std::string wrapped;
    DataKey key;
};

// Seals the entries of a copy of a backup and leaves it one file, in its own rollback-journal
// form, with no page that still holds their text. It takes the diary's photo key, under which
// its photos are then sealed.
Result<void> seal_copy(const std::filesystem::path& copy, const DataKey& key,
                       const std::optional<PhotoKey>& photo_key) {
    SealedTextSlot slot;
    const Connection connection = TRY(open_connection(copy, SQLITE_OPEN_READWRITE));
    TRY(execute(connection.get(), "PRAGMA journal_mode=DELETE"));
    TRY(slot.attach(connection.get()));
    TRY(execute(connection.get(), "BEGIN"));
    TRY(convert_entries(connection.get(), slot, {.form = StoredForm::Plain},
                        {.form = StoredForm::Sealed, .key = &key}));
    if (photo_key) {
        TRY(store_wrapped_photo_key(connection.get(), photo_key->wrapped));
    }
    TRY(execute(connection.get(), "COMMIT"));
    return compact_and_clear_log(connection.get());
}

Result<std::optional<PhotoKey>> photo_key_of(AppState& state, const DataKey& key) {
    auto connection = state.db.lock();
    const auto wrapped = TRY(wrapped_photo_key(connection));
    if (!wrapped) {
        return std::nullopt;
    }
    const auto opened = TRY(read_photo_key(connection, key));
    if (!opened) {
        return std::nullopt;
    }
    return PhotoKey{.wrapped = *wrapped, .key = *opened};
}

// Seals the photos under the photo key, made now if need be, or opens them with it.
Result<void> convert_photos(AppState& state, const DataKey& key, StoredForm wanted) {
    if (!state.photos.may_hold_photos()) {
        return {};
    }
    std::optional<DataKey> photo_key;
    {
        auto connection = state.db.lock();
        photo_key = wanted == StoredForm::Sealed ? TRY(photo_key_for_sealing(connection, key))
                                                 : TRY(read_photo_key(connection, key));
    }
    return photo_key ? state.photos.convert(wanted, *photo_key) : Result<void>();
}

Result<void> seal_backups(AppState& state, const DataKey& key) {
    std::string diary_key;
    {
        const auto connection = state.db.lock();
        diary_key = TRY(wrapped_key(connection.handle()));
    }
    const std::optional<PhotoKey> photo_key = TRY(photo_key_of(state, key));
    for (const BackupName& name : state.backups.names()) {
        switch (fate_of(state.backups.directory() / name.text(), diary_key)) {
            case BackupFate::Kept:
                break;
            case BackupFate::Sealed:
                TRY(state.backups.rewrite(name, [&](const std::filesystem::path& copy) {
                    return seal_copy(copy, key, photo_key);
                }));
                if (photo_key) {
                    TRY(state.backups.seal_photos(name, photo_key->key));
                }
                break;
            case BackupFate::Removed:
                TRY(state.backups.remove(name));
                break;
        }
    }
    return {};
}

Result<void> switch_form(Database::Locked& connection, const DataKey& key, StoredForm wanted) {
    const StoredForm current = TRY(connection.stored_form());
    if (current == wanted) {
        return {};
    }
    return convert_entries(connection.handle(), connection.sealed_text(),
                           {.form = current, .key = &key}, {.form = wanted, .key = &key});
}

}  // namespace

Result<EncryptionState> get_encryption(AppState& state) {
    TRY(require_unlocked(state));
    return EncryptionState{.enabled = TRY(current_form(state)) == StoredForm::Sealed};
}

Result<void> set_encryption(AppState& state, bool enabled) {
    const HeldKey key = TRY(require_unlocked(state));
    const StoredForm wanted = enabled ? StoredForm::Sealed : StoredForm::Plain;
    // Photos are sealed before the entries and opened after them, so that whenever a switch is
    // cut short the diary's form can read every photo; asking again finishes the photos either
    // way.
    if (TRY(current_form(state)) == wanted) {
        return convert_photos(state, key, wanted);
    }
    // A daily backup still being written reads the diary in its old form, and its reader would
    // keep the log from being emptied.
    state.daily_backup.wait();
    if (wanted == StoredForm::Sealed) {
        // The diary's own photos first: the backups take the sealed copies from it.
        TRY(convert_photos(state, key, wanted));
        TRY(seal_backups(state, key));
    }
    {
        auto connection = state.db.lock();
        TRY(connection.transaction([&] { return switch_form(connection, key, wanted); }));
        TRY(compact_and_clear_log(connection.handle()));
    }
    if (wanted == StoredForm::Plain) {
        TRY(convert_photos(state, key, wanted));
    }
    return {};
}

}  // namespace quillnest
