/*
 * Keeps the sync's lasting state in the diary's own database: one settings row, a stamp record for
 * each recorded entry or template, the devices met, and the tags of written files. A record is
 * stored in two halves: its stamps go into sync_entries, while its text stays in the diary's
 * tables, shown or deleted, and the two are joined again on reading. What a record's deletions
 * cover decides which table holds its text, so both halves have to change together. A row with an
 * empty state is a placeholder, which the functions here treat as no record. The tables must exist
 * before the rest is called, and recording() tells whether they do.
 */
#include "sync/sync_store.hpp"

#include "db/entry_rows.hpp"
#include "db/statement.hpp"
#include "db/template_rows.hpp"
#include "sync/record_codec.hpp"

#include <nlohmann/json.hpp>

namespace quillnest::sync_store {

namespace {

// Plain CREATE statements, so running them over existing sync tables fails instead of keeping old
// rows. The CHECK allows only id 1, which is why the settings are read and updated with WHERE id =
// 1. No text is stored in sync_entries; it would only double what the diary's rows hold.
constexpr const char* tables =
    "CREATE TABLE sync_config (id INTEGER PRIMARY KEY CHECK (id = 1), folder TEXT NOT NULL, "
    "diary_id TEXT NOT NULL, device_id TEXT NOT NULL, device_name TEXT NOT NULL, sync_key TEXT "
    "NOT NULL, clock_ms INTEGER NOT NULL, clock_counter INTEGER NOT NULL, next_sequence INTEGER "
    "NOT NULL, last_sync_at TEXT, problems TEXT NOT NULL, restored INTEGER NOT NULL);\n"
    // An entry's stamps in the sync's binary form; an empty one marks a restored entry whose
    // version is the folder's.
    "CREATE TABLE sync_entries (id TEXT PRIMARY KEY, state BLOB NOT NULL, pending INTEGER NOT "
    "NULL) WITHOUT ROWID;\n"
    // Every pass looks for the few records waiting to be sent among all of them.
    "CREATE INDEX sync_entries_pending ON sync_entries(id) WHERE pending=1;\n"
    "CREATE TABLE sync_devices (device_id TEXT PRIMARY KEY, device_name TEXT NOT NULL, "
    "last_seen_at TEXT NOT NULL, applied INTEGER NOT NULL);\n"
    "CREATE TABLE sync_written (sequence INTEGER PRIMARY KEY, tag TEXT NOT NULL);\n";

// The statements here are kept prepared for the connection's life: a pass over a whole diary runs
// the ones for a record ten thousand times, and every pass runs the others. Each is reset when
// its caller is done with it (ResetOnExit).

std::optional<std::string> optional_text(const Statement& row, int index) {
    const auto bytes = row.column_bytes_view(index);
    return bytes ? std::optional<std::string>(*bytes) : std::nullopt;
}

// Names the entry in the message, so that one unreadable state among thousands can be found. The
// decoder's reason is passed on as it is, and no SQLite code is given because the query itself
// succeeded.
AppError damaged_state(const std::string& id, const std::string& reason) {
    return AppError::database(
        {.sqlite_code = std::nullopt, .message = "同步状态已损坏 (" + id + "): " + reason});
}

// The record of the stamps stored for an entry.
Result<SyncRecord> stored_record(const std::string& id, std::string_view state) {
    auto decoded = decode_record_state(state);
    if (!decoded) {
        return damaged_state(id, decoded.error());
    }
    return std::move(*decoded);
}

// The table to read follows from the stamps alone: visible() is asked before any text is there,
// which works because it looks only at fields' stamps and deletions. A missing row turns the
// fields' values into none, so that they lose to any write with a value in a merge.
Result<void> fill_template_text(Database::Locked& connection, const EntryColumns& columns,
                                SyncRecord& record) {
    const auto row = TRY(read_template_row(
        connection, columns, record.visible() ? TemplateTable::Shown : TemplateTable::Deleted,
        record.id));
    const auto texts =
        row ? template_texts(row->fields) : std::array<std::string, sync_field_count>{};
    for (std::size_t index = 0; index < sync_field_count; ++index) {
        FieldWrite& write = record.fields.at(index);
        // The row cannot tell an erased value from an empty one, since write_template_record
        // stores both as "". The decoded state can, so a field it gives no value stays without one
        // whatever the row says.
        if (write.value) {
            write.value = row ? std::optional<std::string>(texts.at(index)) : std::nullopt;
        }
    }
    return {};
}

// Puts the template's row in the table its visibility calls for and removes it from the other.
// Without the removal, a deleted template would go on being shown, or one brought back by a
// concurrent write would leave its old text among the deleted.
Result<void> write_template_record(Database::Locked& connection, const EntryColumns& columns,
                                   const SyncRecord& record) {
    const bool shown = record.visible();
    // A record that is shown and has met no deletion skips the extra DELETE, which is the common
    // case in a pass over many records.
    if (!shown || !record.deletions.empty()) {
        TRY(delete_template_row(connection, shown ? TemplateTable::Deleted : TemplateTable::Shown,
                                record.id));
    }
    const auto text = [](const FieldWrite& write) {
        return write.value.value_or("");
    };
    return write_template_row(
        connection, columns, shown ? TemplateTable::Shown : TemplateTable::Deleted,
        {.fields = {.id = record.id,
                    .name = text(record.field(template_name_field)),
                    .title = text(record.field(SyncField::Title)),
                    .content = text(record.field(SyncField::Content)),
                    .is_default = text(record.field(template_default_field)) == "1"},
         .created_at = text(record.created),
         .updated_at = text(record.updated)});
}

// Gives each field of the record that still has a value its text, from the diary's row.
Result<void> fill_text(Database::Locked& connection, const EntryColumns& columns,
                       SyncRecord& record) {
    // Template texts come through template_texts instead, which places the name and the default
    // flag in the fields that templates use for them.
    if (record.kind == RecordKind::Template) {
        return fill_template_text(connection, columns, record);
    }
    const auto fill = [&](const DiaryEntryView& entry) {
        // The order must be that of SyncField, because the loop pairs texts with fields by index:
        // entry.mood at 2 goes to SyncField::Mood. The created and updated values are not touched
        // here and stay as the state gave them.
        const std::array<std::string_view, sync_field_count> texts{
            entry.title, entry.content, entry.mood, entry.weather, entry.tags, entry.date};
        for (std::size_t index = 0; index < sync_field_count; ++index) {
            FieldWrite& write = record.fields.at(index);
            if (write.value) {
                write.value = std::string(texts.at(index));
            }
        }
    };
    // Must agree with the choice write_record makes for the same stamps; otherwise the text would
    // be looked for in the wrong table and taken for erased.
    const EntryTable table = record.visible() ? EntryTable::Shown : EntryTable::Deleted;
    if (!TRY(read_entry_row(connection, columns, table, record.id, fill))) {
        // A deletion recorded before deletions kept the entry's text.
        for (FieldWrite& write : record.fields) {
            write.value.reset();
        }
    }
    return {};
}

}  // namespace

// True also after stop(), which empties the folder but leaves the tables, so stamps can outlast
// the syncing itself. Although it reads like a plain question, it may create the deleted entries'
// table, so the connection must be writable when sync_config exists.
Result<bool> recording(Database::Locked& connection) {
    const bool found = TRY(connection.has_table("sync_config"));
    if (found) {
        // Diaries that began syncing before deletions kept their text make its table here.
        TRY(ensure_deleted_entries_table(connection));
    }
    return found;
}

// Syncing needs both the tables and a folder: with the tables there and folder '', recording() is
// true and this is false. A missing settings row also counts as not enabled, since step() then
// finds nothing.
Result<bool> enabled(Database::Locked& connection) {
    if (!TRY(recording(connection))) {
        return false;
    }
    Statement& query =
        *TRY(connection.prepare_cached("SELECT folder <> '' FROM sync_config WHERE id = 1"));
    const ResetOnExit done(query);
    return TRY(query.step()) && TRY(query.column_int64(0)) != 0;
}

// The row inserted first holds only fillers that satisfy the NOT NULL columns. It has to be there
// because write_config is an UPDATE, which would match no row and still succeed. There is no
// transaction here; carry_sync runs it inside its own, so a failure halfway leaves no half-made
// tables.
Result<void> create(Database::Locked& connection, const SyncConfig& config) {
    TRY(connection.execute_batch(tables));
    TRY(ensure_deleted_entries_table(connection));
    Statement insert = TRY(connection.prepare(
        "INSERT INTO sync_config (id, folder, diary_id, device_id, device_name, sync_key, "
        "clock_ms, clock_counter, next_sequence, last_sync_at, problems, restored) VALUES (1, '', "
        "'', '', '', '', 0, 0, 1, NULL, '[]', 0)"));
    TRY(insert.step());
    return write_config(connection, config);
}

// IF EXISTS matters for the last three tables, which `tables` does not create: sync_wanted_photos
// appears only once a photo is wanted, and a diary may have neither tombstone table.
Result<void> drop(Database::Locked& connection) {
    return connection.execute_batch(
        "DROP TABLE IF EXISTS sync_config; DROP TABLE IF EXISTS sync_entries; DROP TABLE IF "
        "EXISTS sync_devices; DROP TABLE IF EXISTS sync_written; DROP TABLE IF EXISTS "
        "sync_wanted_photos; DROP TABLE IF EXISTS sync_tombstones; DROP TABLE IF EXISTS "
        "sync_template_tombstones;");
}

namespace {

// Clears what is true only of one folder: whose files were applied, which files this device wrote
// and which photos are awaited. The entries' stamps are left, as they describe the diary and not
// the folder. The photo table is dropped because it may not exist, and a DELETE would then fail.
Result<void> forget_folder(Database::Locked& connection) {
    return connection.execute_batch(
        "DELETE FROM sync_devices; DELETE FROM sync_written; DROP TABLE IF EXISTS "
        "sync_wanted_photos;");
}

}  // namespace

// The device id, the diary id, the clock and the next sequence are kept along with the stamps.
// Later writes can therefore go on from the same clock, and a later restart can compare diary ids
// to decide what to send again.
Result<void> stop(Database::Locked& connection) {
    TRY(forget_folder(connection));
    SyncConfig config = TRY(read_config(connection));
    config.folder.clear();
    config.wrapped_key.clear();
    config.last_sync_at.reset();
    config.problems.clear();
    config.restored = false;
    return write_config(connection, config);
}

// Forgets the devices, so callers write the ones they want to keep after this call, as carry_sync
// and renew_device do. Resend::Pending leaves the marks as they are; Resend::All is for a folder
// that may hold none of this diary's records, as when the diary ids differ.
Result<void> restart(Database::Locked& connection, const SyncConfig& config, Resend resend) {
    TRY(forget_folder(connection));
    TRY(write_config(connection, config));
    return resend == Resend::All ? mark_all_pending(connection) : Result<void>();
}

// Ids already wanted are ignored, so the same list can be given again. An empty list returns
// before the table is made, which leaves a diary without awaited photos without the table.
Result<void> want_photos(Database::Locked& connection, const std::vector<std::string>& ids) {
    if (ids.empty()) {
        return {};
    }
    TRY(connection.execute_batch(
        "CREATE TABLE IF NOT EXISTS sync_wanted_photos (id TEXT PRIMARY KEY) WITHOUT ROWID;"));
    Statement insert =
        TRY(connection.prepare("INSERT OR IGNORE INTO sync_wanted_photos (id) VALUES (?1)"));
    for (const std::string& id : ids) {
        TRY(insert.bind_text(1, id));
        TRY(insert.step());
        TRY(insert.reset());
    }
    return {};
}

Result<std::vector<std::string>> wanted_photos(Database::Locked& connection) {
    std::vector<std::string> ids;
    // No table means that nothing was ever wanted or that forget_folder dropped it; both read as
    // an empty list.
    if (!TRY(connection.has_table("sync_wanted_photos"))) {
        return ids;
    }
    Statement rows = TRY(connection.prepare("SELECT id FROM sync_wanted_photos ORDER BY id"));
    while (TRY(rows.step())) {
        ids.push_back(TRY(rows.column_text(0)));
    }
    return ids;
}

// Unlike wanted_photos, this does not look for the table, so a non-empty list must come from ids
// still stored there. Ids that are not in the table delete nothing and are no error.
Result<void> stop_wanting(Database::Locked& connection, const std::vector<std::string>& ids) {
    if (ids.empty()) {
        return {};
    }
    Statement remove = TRY(connection.prepare("DELETE FROM sync_wanted_photos WHERE id = ?1"));
    for (const std::string& id : ids) {
        TRY(remove.bind_text(1, id));
        TRY(remove.step());
        TRY(remove.reset());
    }
    return {};
}

Result<SyncConfig> read_config(Database::Locked& connection) {
    Statement& row = *TRY(connection.prepare_cached(
        "SELECT folder, diary_id, device_id, device_name, sync_key, clock_ms, clock_counter, "
        "next_sequence, last_sync_at, problems, restored FROM sync_config WHERE id = 1"));
    const ResetOnExit done(row);
    // No settings row is reported as syncing not being enabled, so callers need no check of their
    // own before reading.
    if (!TRY(row.step())) {
        return AppError::sync_not_enabled();
    }
    SyncConfig config{
        .folder = TRY(row.column_text(0)),
        .diary_id = TRY(row.column_text(1)),
        .device_id = TRY(row.column_text(2)),
        .device_name = TRY(row.column_text(3)),
        .wrapped_key = TRY(row.column_text(4)),
        .clock = HybridClock(TRY(row.column_int64(5)),
                             static_cast<std::uint32_t>(TRY(row.column_int64(6)))),
        .next_sequence = TRY(row.column_int64(7)),
        .last_sync_at = optional_text(row, 8),
        .problems = {},
        .restored = TRY(row.column_int64(10)) != 0,
    };
    // Parsed without exceptions: text that is not JSON gives a discarded value, which is no array,
    // and the list stays empty. Items that are not strings are passed over, so ["a", 3] gives just
    // "a". Damaged problem notes thus never keep the settings from being read.
    const auto problems = nlohmann::json::parse(TRY(row.column_text(9)), nullptr, false);
    if (problems.is_array()) {
        for (const auto& problem : problems) {
            if (problem.is_string()) {
                config.problems.push_back(problem.get<std::string>());
            }
        }
    }
    return config;
}

// Replaces every setting, so a caller changing one reads the whole config first, as stop() does.
// The row must already exist; create() inserts it.
Result<void> write_config(Database::Locked& connection, const SyncConfig& config) {
    Statement& update = *TRY(connection.prepare_cached(
        "UPDATE sync_config SET folder=?1, diary_id=?2, device_id=?3, device_name=?4, "
        "sync_key=?5, clock_ms=?6, clock_counter=?7, next_sequence=?8, last_sync_at=?9, "
        "problems=?10, restored=?11 WHERE id = 1"));
    const ResetOnExit done(update);
    TRY(update.bind_text(1, config.folder));
    TRY(update.bind_text(2, config.diary_id));
    TRY(update.bind_text(3, config.device_id));
    TRY(update.bind_text(4, config.device_name));
    TRY(update.bind_text(5, config.wrapped_key));
    TRY(update.bind_int64(6, config.clock.ms()));
    TRY(update.bind_int64(7, config.clock.counter()));
    TRY(update.bind_int64(8, config.next_sequence));
    if (config.last_sync_at) {
        TRY(update.bind_text(9, *config.last_sync_at));
    }
    TRY(update.bind_text(10, nlohmann::json(config.problems).dump()));
    TRY(update.bind_int64(11, config.restored ? 1 : 0));
    TRY(update.step());
    return {};
}

// Gives nothing both for an unknown id and for a placeholder; is_placeholder tells the two apart
// where it matters.
Result<std::optional<SyncRecord>> read_record(Database::Locked& connection,
                                              const EntryColumns& columns, const std::string& id) {
    SyncRecord record;
    {
        Statement& row =
            *TRY(connection.prepare_cached("SELECT state FROM sync_entries WHERE id=?1"));
        const ResetOnExit done(row);
        TRY(row.bind_text(1, id));
        if (!TRY(row.step())) {
            return std::optional<SyncRecord>();
        }
        // The view points into the statement's current row, so it is decoded before the block ends
        // and `done` resets the statement. Only then is the text read, through other statements.
        const std::string_view state = TRY(row.column_blob_view(0));
        if (state.empty()) {
            return std::optional<SyncRecord>();
        }
        record = TRY(stored_record(id, state));
    }
    TRY(fill_text(connection, columns, record));
    return std::optional<SyncRecord>(std::move(record));
}

// MAX lets a write set the pending mark but not clear it. If a local edit waits with pending 1 and
// another device's change is then stored with pending false, MAX(1, 0) keeps it at 1 and the edit
// is still sent. Clearing is left to mark_sent. Writing over a placeholder fills in its state and
// makes it a record.
Result<void> write_state(Database::Locked& connection, const SyncRecord& record, bool pending) {
    Statement& state = *TRY(connection.prepare_cached(
        "INSERT INTO sync_entries (id, state, pending) VALUES (?1, ?2, ?3) ON CONFLICT(id) DO "
        "UPDATE SET state=excluded.state, pending=MAX(pending, excluded.pending)"));
    const ResetOnExit done(state);
    TRY(state.bind_text(1, record.id));
    TRY(state.bind_blob(2, encode_record_state(record)));
    TRY(state.bind_int64(3, pending ? 1 : 0));
    TRY(state.step());
    return {};
}

// Say a shown entry meets a deletion that covers all six fields' stamps: visible() turns false,
// its row leaves the shown table and is written to the deleted one. If a write which that deletion
// had not seen arrives later, visible() is true again and the row moves back. State and text are
// separate statements, so they need an enclosing transaction to succeed or fail as one.
Result<void> write_record(Database::Locked& connection, const EntryColumns& columns,
                          const SyncRecord& record, bool pending) {
    TRY(write_state(connection, record, pending));
    if (record.kind == RecordKind::Template) {
        return write_template_record(connection, columns, record);
    }
    // A shown entry's text is in the diary, a deleted one's kept aside.
    const bool shown = record.visible();
    // Only an entry that some deletion has met can have text kept aside.
    if (!shown || !record.deletions.empty()) {
        TRY(delete_entry_row(connection, shown ? EntryTable::Deleted : EntryTable::Shown,
                             record.id));
    }
    // The record outlives the statement's use of its texts, so they are bound without copies.
    const auto text = [](const std::optional<std::string>& value) {
        return value ? std::string_view(*value) : std::string_view();
    };
    const auto field = [&](SyncField which) {
        return text(record.field(which).value);
    };
    return write_entry_row(
        connection, columns, shown ? EntryTable::Shown : EntryTable::Deleted,
        {std::string_view(record.id), field(SyncField::Title), field(SyncField::Content),
         field(SyncField::Mood), field(SyncField::Weather), field(SyncField::Tags),
         field(SyncField::Date), text(record.created.value), text(record.updated.value)});
}

// Decodes all states first and fills in the texts after the list's statement is reset, so no row
// of it is open during the other queries. Everything asked for is held in memory at once. One
// damaged state fails the whole read.
Result<std::vector<SyncRecord>> read_records(Database::Locked& connection,
                                             const EntryColumns& columns, Which which) {
    std::vector<SyncRecord> records;
    {
        // Only the first query has to leave out placeholders. None of them is pending:
        // write_placeholder inserts them with 0 and mark_all_pending passes them over.
        Statement& rows = *TRY(connection.prepare_cached(
            which == Which::All
                ? "SELECT id, state FROM sync_entries WHERE length(state) > 0 ORDER BY id"
                : "SELECT id, state FROM sync_entries WHERE pending=1 ORDER BY id"));
        const ResetOnExit done(rows);
        while (TRY(rows.step())) {
            const std::string id = TRY(rows.column_text(0));
            const std::string_view state = TRY(rows.column_blob_view(1));
            records.push_back(TRY(stored_record(id, state)));
        }
    }
    for (SyncRecord& record : records) {
        TRY(fill_text(connection, columns, record));
    }
    return records;
}

Result<std::int64_t> pending_count(Database::Locked& connection) {
    Statement& count =
        *TRY(connection.prepare_cached("SELECT COUNT(*) FROM sync_entries WHERE pending=1"));
    const ResetOnExit done(count);
    TRY(count.step());
    return count.column_int64(0);
}

// Placeholders do not count, so a diary restored from a backup made before syncing answers false
// until some record gets its stamps. EXISTS gives one row even for an empty table.
Result<bool> any_recorded(Database::Locked& connection) {
    Statement& query = *TRY(connection.prepare_cached(
        "SELECT EXISTS (SELECT 1 FROM sync_entries WHERE length(state) > 0)"));
    const ResetOnExit done(query);
    TRY(query.step());
    return TRY(query.column_int64(0)) != 0;
}

// Includes deleted entries and templates, whose states stay after their rows leave the shown
// tables. sync_to_carry collects these ids, and carry_sync writes them as placeholders into the
// restored diary.
Result<std::vector<std::string>> known_ids(Database::Locked& connection) {
    Statement& rows =
        *TRY(connection.prepare_cached("SELECT id FROM sync_entries WHERE length(state) > 0"));
    const ResetOnExit done(rows);
    std::vector<std::string> ids;
    while (TRY(rows.step())) {
        ids.push_back(TRY(rows.column_text(0)));
    }
    return ids;
}

Result<void> keep_deleted_text(Database::Locked& connection, const std::string& id) {
    return keep_row_as_deleted(connection, id);
}

// An id that already has a row is left alone. When a backup with stamps takes in the carried ids,
// its own records therefore keep their states, and only the ids it lacks become placeholders.
// Pending is 0 because there are no stamps to send.
Result<void> write_placeholder(Database::Locked& connection, const std::string& id) {
    Statement& insert = *TRY(connection.prepare_cached(
        "INSERT OR IGNORE INTO sync_entries (id, state, pending) VALUES (?1, X'', 0)"));
    const ResetOnExit done(insert);
    TRY(insert.bind_text(1, id));
    TRY(insert.step());
    return {};
}

Result<bool> is_placeholder(Database::Locked& connection, const std::string& id) {
    Statement& query = *TRY(connection.prepare_cached(
        "SELECT EXISTS (SELECT 1 FROM sync_entries WHERE id=?1 AND length(state) = 0)"));
    const ResetOnExit done(query);
    TRY(query.bind_text(1, id));
    TRY(query.step());
    return TRY(query.column_int64(0)) != 0;
}

// Finds the text of an entry or template that is still a placeholder but already lies in the
// deleted table, so its deletion came before its stamps were known. With no placeholder, or no
// deleted row for it, there is nothing to give. The texts come in SyncField order, so they can be
// set against a record's fields.
Result<std::optional<std::array<std::string, sync_field_count>>> deleted_before_known(
    Database::Locked& connection, const EntryColumns& columns, const std::string& id,
    RecordKind kind) {
    using Texts = std::array<std::string, sync_field_count>;
    if (!TRY(is_placeholder(connection, id))) {
        return std::optional<Texts>();
    }
    if (kind == RecordKind::Template) {
        const auto row = TRY(read_template_row(connection, columns, TemplateTable::Deleted, id));
        return row ? std::optional<Texts>(template_texts(row->fields)) : std::nullopt;
    }
    std::optional<Texts> shown;
    TRY(read_entry_row(connection, columns, EntryTable::Deleted, id,
                       [&](const DiaryEntryView& entry) {
                           shown = Texts{std::string(entry.title), std::string(entry.content),
                                         std::string(entry.mood),  std::string(entry.weather),
                                         std::string(entry.tags),  std::string(entry.date)};
                       }));
    return shown;
}

// More than a read: it also ends the placeholders' time. One still there has had no state written
// over it, so its shown entry is returned along with those that have no row at all. Templates are
// not returned. The caller has to record the entries, as nothing here does.
Result<std::vector<DiaryEntry>> unrecorded_entries(Database::Locked& connection,
                                                   const EntryColumns& columns) {
    std::vector<DiaryEntry> entries;
    TRY(visit_entry_rows(
        connection, columns, EntryTable::Shown,
        "id NOT IN (SELECT id FROM sync_entries WHERE length(state) > 0)",
        [&](const DiaryEntryView& entry) { entries.push_back(owned_entry(entry)); }));
    // Has to run before the placeholders are deleted, since its subquery finds the leftover
    // deleted texts through them.
    TRY(delete_entry_rows(connection, EntryTable::Deleted,
                          "id IN (SELECT id FROM sync_entries WHERE length(state) = 0)"));
    TRY(connection.execute_batch("DELETE FROM sync_entries WHERE length(state) = 0"));
    return entries;
}

// Clears the mark only where the stored state is still the one that was sent. If an entry is
// written again after its record was read, its state differs, the UPDATE matches no row and the
// newer version stays pending. This relies on equal records encoding to equal bytes, for which
// add_deletion keeps the deletions in one order.
Result<void> mark_sent(Database::Locked& connection, const std::vector<SyncRecord>& records) {
    Statement& update = *TRY(
        connection.prepare_cached("UPDATE sync_entries SET pending=0 WHERE id=?1 AND state=?2"));
    const ResetOnExit done(update);
    for (const SyncRecord& record : records) {
        // A statement that has been stepped must be reset before it is bound again; on the first
        // round this changes nothing.
        TRY(update.reset());
        TRY(update.bind_text(1, record.id));
        TRY(update.bind_blob(2, encode_record_state(record)));
        TRY(update.step());
    }
    return {};
}

// Passes over placeholders, which have no stamps to send and whose empty state read_records could
// not take for a record.
Result<void> mark_all_pending(Database::Locked& connection) {
    return connection.execute_batch("UPDATE sync_entries SET pending=1 WHERE length(state) > 0");
}

Result<std::vector<KnownDevice>> read_devices(Database::Locked& connection) {
    Statement& rows = *TRY(connection.prepare_cached(
        "SELECT device_id, device_name, last_seen_at, applied FROM sync_devices ORDER BY "
        "device_id"));
    const ResetOnExit done(rows);
    std::vector<KnownDevice> devices;
    while (TRY(rows.step())) {
        devices.push_back({.device_id = TRY(rows.column_text(0)),
                           .device_name = TRY(rows.column_text(1)),
                           .last_seen_at = TRY(rows.column_text(2)),
                           .applied = TRY(rows.column_int64(3))});
    }
    return devices;
}

// Replaces the device's whole row, so a device listed twice ends as one row with the later values.
// carry_sync depends on this when the backup and the replaced diary had the same device id and
// both are added as unread.
Result<void> write_device(Database::Locked& connection, const KnownDevice& device) {
    Statement& upsert = *TRY(connection.prepare_cached(
        "INSERT OR REPLACE INTO sync_devices (device_id, device_name, last_seen_at, applied) "
        "VALUES (?1, ?2, ?3, ?4)"));
    const ResetOnExit done(upsert);
    TRY(upsert.bind_text(1, device.device_id));
    TRY(upsert.bind_text(2, device.device_name));
    TRY(upsert.bind_text(3, device.last_seen_at));
    TRY(upsert.bind_int64(4, device.applied));
    TRY(upsert.step());
    return {};
}

// Writing a sequence again replaces its tag, so only the latest tag for each sequence is kept.
Result<void> remember_written(Database::Locked& connection, std::int64_t sequence,
                              const std::string& tag) {
    Statement& insert = *TRY(connection.prepare_cached(
        "INSERT OR REPLACE INTO sync_written (sequence, tag) VALUES (?1, ?2)"));
    const ResetOnExit done(insert);
    TRY(insert.bind_int64(1, sequence));
    TRY(insert.bind_text(2, tag));
    TRY(insert.step());
    return {};
}

Result<std::map<std::int64_t, std::string>> written_tags(Database::Locked& connection) {
    Statement& rows = *TRY(connection.prepare_cached("SELECT sequence, tag FROM sync_written"));
    const ResetOnExit done(rows);
    std::map<std::int64_t, std::string> tags;
    while (TRY(rows.step())) {
        const std::int64_t sequence = TRY(rows.column_int64(0));
        tags.emplace(sequence, TRY(rows.column_text(1)));
    }
    return tags;
}

// The bound itself is kept: with `before` 5, sequences up to 4 are forgotten and 5 stays.
Result<void> forget_written(Database::Locked& connection, std::int64_t before) {
    Statement& remove =
        *TRY(connection.prepare_cached("DELETE FROM sync_written WHERE sequence < ?1"));
    const ResetOnExit done(remove);
    TRY(remove.bind_int64(1, before));
    TRY(remove.step());
    return {};
}

}  // namespace quillnest::sync_store
