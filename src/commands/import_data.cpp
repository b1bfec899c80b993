#include "commands/import_data.hpp"

#include "commands/clock.hpp"
#include "commands/entry_commands.hpp"
#include "commands/lock_gate.hpp"

#include <array>

namespace quillnest {

namespace {

enum class Outcome { Added, Updated, Unchanged };

constexpr const char* insert_sql =
    "INSERT INTO diary_entries (id,title,content,mood,weather,tags,date,created_at,updated_at) "
    "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9) ON CONFLICT(id) DO NOTHING";
constexpr const char* update_sql =
    "UPDATE diary_entries SET title=?2,content=?3,mood=?4,weather=?5,tags=?6,date=?7,"
    "created_at=?8,updated_at=?9 WHERE id=?1";
constexpr const char* select_sql =
    "SELECT id,title,content,mood,weather,tags,date,created_at,updated_at FROM diary_entries "
    "WHERE id=?1";

// The statements of one import, prepared once for all its entries.
class Merger {
  public:
    static Result<Merger> prepare(Database::Locked& connection) {
        return Merger(connection, TRY(connection.prepare(select_sql)),
                      TRY(connection.prepare(insert_sql)), TRY(connection.prepare(update_sql)));
    }

    Result<Outcome> merge(const DiaryEntry& entry) {
        // Most entries of an import are new, so each is offered to the table first: the insert
        // looks the id up anyway, and only an id already there is read back and compared.
        TRY(write(m_insert, entry));
        if (m_connection->changes() > 0) {
            return Outcome::Added;
        }
        const Outcome outcome = TRY(compare(entry));
        // The row read must be let go before the table is written.
        TRY(m_select.reset());
        if (outcome == Outcome::Updated) {
            TRY(write(m_update, entry));
        }
        return outcome;
    }

  private:
    Merger(Database::Locked& connection, Statement select, Statement insert, Statement update)
        : m_connection(&connection),
          m_select(std::move(select)),
          m_insert(std::move(insert)),
          m_update(std::move(update)) {}

    Result<Outcome> compare(const DiaryEntry& entry) {
        TRY(m_select.bind_text(1, entry.id));
        // The insert has just met this id inside the same transaction; a row that is not there
        // now means the database is not what it claims to be.
        if (!TRY(m_select.step())) {
            return AppError::database(
                {.sqlite_code = std::nullopt, .message = "导入时未能读回记录 " + entry.id});
        }
        const DiaryEntryView stored = TRY(entry_from_row(m_select));
        // Instants are written in one form, RFC 3339 in UTC with "+00:00"; as text they sort in
        // time order, since the offset's "+" sorts below every digit of a longer fraction.
        if (same_fields(stored, entry) || entry.updated_at <= stored.updated_at) {
            return Outcome::Unchanged;
        }
        return Outcome::Updated;
    }

    static bool same_fields(const DiaryEntryView& stored, const DiaryEntry& entry) {
        return stored.title == entry.title && stored.content == entry.content &&
               stored.mood == entry.mood && stored.weather == entry.weather &&
               stored.tags == entry.tags && stored.date == entry.date &&
               stored.created_at == entry.created_at && stored.updated_at == entry.updated_at;
    }

    static Result<void> write(Statement& statement, const DiaryEntry& entry) {
        TRY(statement.reset());
        TRY(bind_entry(statement, entry));
        TRY(statement.step());
        return {};
    }

    Database::Locked* m_connection;
    Statement m_select;
    Statement m_insert;
    Statement m_update;
};

Result<void> merge_all(Database::Locked& connection, const std::vector<DiaryEntry>& entries,
                       ImportCounts& counts) {
    Merger merger = TRY(Merger::prepare(connection));
    for (const DiaryEntry& entry : entries) {
        switch (TRY(merger.merge(entry))) {
            case Outcome::Added:
                ++counts.added;
                break;
            case Outcome::Updated:
                ++counts.updated;
                break;
            case Outcome::Unchanged:
                ++counts.unchanged;
                break;
        }
    }
    return {};
}

}  // namespace

Result<ImportCounts> import_data(AppState& state, std::string_view json) {
    TRY(require_unlocked(state));
    const EntryDefaults defaults{
        .mood = default_mood, .weather = default_weather, .date = date_text(state.clock->today())};
    auto entries = decode_import_document(json, defaults);
    if (!entries) {
        return AppError::import_failed(std::move(entries).error());
    }
    ImportCounts counts;
    auto connection = state.db.lock();
    TRY(connection.transaction([&] { return merge_all(connection, *entries, counts); }));
    return counts;
}

}  // namespace quillnest
