#include "db/stored_form.hpp"

#include "db/connection.hpp"
#include "db/statement.hpp"

#include <array>
#include <span>

namespace quillnest {

namespace {

constexpr std::array text_columns{"title", "content", "mood", "weather", "tags"};

constexpr const char* mark_sealed =
    "CREATE TABLE encryption (id INTEGER PRIMARY KEY CHECK (id = 1), format TEXT NOT NULL);"
    "INSERT INTO encryption (id, format) VALUES (1, 'enc1');";
constexpr const char* mark_plain = "DROP TABLE encryption;";

// The log is emptied and its file cut to nothing; a reader that holds an older state keeps the
// checkpoint from finishing, which the answer's first column reports.
Result<void> checkpoint_truncate(sqlite3* connection) {
    Statement checkpoint = TRY(Statement::prepare(connection, "PRAGMA wal_checkpoint(TRUNCATE)"));
    TRY(checkpoint.step());
    if (TRY(checkpoint.column_int64(0)) != 0) {
        return AppError::database(
            {.sqlite_code = SQLITE_BUSY, .message = "日志未能清空: 另一个连接正在读取日记"});
    }
    return {};
}

// A cipher for the sealed side of a conversion that has its key.
Result<std::optional<EntryCipher>> cipher_for(const Sealing& side) {
    if (side.form == StoredForm::Plain || side.key == nullptr) {
        return std::nullopt;
    }
    return TRY(EntryCipher::create(*side.key));
}

// Whether the connection's database has the table `name`.
Result<bool> has_table(sqlite3* connection, const char* name) {
    Statement query = TRY(Statement::prepare(
        connection, "SELECT COUNT(*) FROM sqlite_schema WHERE type='table' AND name=?1"));
    TRY(query.bind_text(1, name));
    TRY(query.step());
    return TRY(query.column_int64(0)) > 0;
}

// The tables whose text fields a diary keeps in its stored form, and those fields.
struct SealedTable {
    const char* name;
    std::span<const char* const> columns;
};
constexpr std::array template_columns{"name", "title", "content"};
// A syncing diary keeps the text of deleted entries aside, in the same columns and form; the
// templates hold text the person wrote as an entry's does.
constexpr std::array sealed_tables{
    SealedTable{.name = "diary_entries", .columns = text_columns},
    SealedTable{.name = "sync_tombstones", .columns = text_columns},
    SealedTable{.name = "entry_templates", .columns = template_columns},
    SealedTable{.name = "sync_template_tombstones", .columns = template_columns},
};

Result<void> rewrite_entries(sqlite3* connection, StoredForm from, StoredForm to) {
    const EntryColumns reading(from);
    const EntryColumns writing(to);
    for (const SealedTable& table : sealed_tables) {
        if (!TRY(has_table(connection, table.name))) {
            continue;
        }
        std::string sql = "UPDATE " + std::string(table.name) + " SET ";
        for (const char* column : table.columns) {
            if (column != table.columns.front()) {
                sql += ',';
            }
            sql += std::string(column) + '=' + writing.stored(column, reading.text(column), "id");
        }
        TRY(execute(connection, sql.c_str()));
    }
    if (from != to) {
        TRY(execute(connection, to == StoredForm::Sealed ? mark_sealed : mark_plain));
    }
    return {};
}

}  // namespace

Result<StoredForm> read_stored_form(sqlite3* connection) {
    Statement query = TRY(Statement::prepare(connection, stored_form_sql));
    return read_stored_form(query);
}

Result<StoredForm> read_stored_form(Statement& query) {
    TRY(query.step());
    return TRY(query.column_int64(0)) > 0 ? StoredForm::Sealed : StoredForm::Plain;
}

Result<void> convert_entries(sqlite3* connection, SealedTextSlot& slot, const Sealing& from,
                             const Sealing& to) {
    std::optional<EntryCipher> opener = TRY(cipher_for(from));
    std::optional<EntryCipher> sealer = TRY(cipher_for(to));
    const SealedTextSlot::Use use(slot, opener ? &*opener : nullptr, sealer ? &*sealer : nullptr);
    return use.answer(rewrite_entries(connection, from.form, to.form));
}

Result<void> compact_and_clear_log(sqlite3* connection) {
    // Under write-ahead logging the rebuilt pages go to the log, and the checkpoint then writes
    // every one of them over the file and cuts the file to its new length.
    TRY(execute(connection, "VACUUM"));
    return checkpoint_truncate(connection);
}

}  // namespace quillnest
