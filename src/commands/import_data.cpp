#include "commands/import_data.hpp"

#include "base/clock.hpp"
#include "commands/entry_commands.hpp"
#include "commands/entry_queue.hpp"
#include "commands/lock_gate.hpp"
#include "db/entry_rows.hpp"
#include "sync/local_changes.hpp"
#include "sync/sync_store.hpp"

#include <array>
#include <future>
#include <optional>
#include <utility>

namespace quillnest {

namespace {

enum class Outcome { Added, Updated, Unchanged };

std::string insert_sql(const EntryColumns& columns) {
    return "INSERT INTO diary_entries (" + std::string(entry_column_names) + ") VALUES (" +
           columns.stored_values() + ") ON CONFLICT(id) DO NOTHING";
}

std::string update_sql(const EntryColumns& columns) {
    return "UPDATE diary_entries SET title=" + columns.stored("title", "?2", "?1") +
           ",content=" + columns.stored("content", "?3", "?1") +
           ",mood=" + columns.stored("mood", "?4", "?1") +
           ",weather=" + columns.stored("weather", "?5", "?1") +
           ",tags=" + columns.stored("tags", "?6", "?1") +
           ",date=?7,created_at=?8,updated_at=?9 WHERE id=?1";
}

std::string select_sql(const EntryColumns& columns) {
    return "SELECT " + columns.select_list() + " FROM diary_entries WHERE id=?1";
}

// The statements of one import, prepared once for all its entries.
class Merger {
  public:
    static Result<Merger> prepare(Database::Locked& connection, const EntryColumns& columns,
                                  WallTime now, MergeRule rule = MergeRule::AllFields) {
        Merger merger(connection, TRY(connection.prepare(select_sql(columns))),
                      TRY(connection.prepare(insert_sql(columns))),
                      TRY(connection.prepare(update_sql(columns))));
        merger.m_columns = &columns;
        merger.m_rule = rule;
        if (TRY(sync_store::recording(connection))) {
            merger.m_syncing_since = now;
        }
        return merger;
    }

    // Lets go of every statement, as rolling back to a savepoint wants.
    Result<void> reset() {
        TRY(m_select.reset());
        TRY(m_insert.reset());
        TRY(m_update.reset());
        return {};
    }

    Result<Outcome> merge(const DiaryEntry& entry) {
        // Most entries of an import are new, so each is offered to the table first: the insert
        // looks the id up anyway, and only an id already there is read back and compared.
        TRY(write(m_insert, entry));
        if (m_connection->changes() > 0) {
            TRY(record_for_sync(entry));
            return Outcome::Added;
        }
        const Outcome outcome = TRY(compare(entry));
        // The row read must be let go before the table is written.
        TRY(m_select.reset());
        if (outcome == Outcome::Updated) {
            // The sync compares with the row as it was, so it records first.
            TRY(record_for_sync(entry));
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
        if (m_rule == MergeRule::AllButLastChange && same_but_last_change(stored, entry)) {
            return Outcome::Unchanged;
        }
        return Outcome::Updated;
    }

    Result<void> record_for_sync(const DiaryEntry& entry) {
        if (!m_syncing_since) {
            return {};
        }
        return record_entry_written(*m_connection, *m_columns, entry, *m_syncing_since);
    }

    static bool same_but_last_change(const DiaryEntryView& stored, const DiaryEntry& entry) {
        return stored.title == entry.title && stored.content == entry.content &&
               stored.mood == entry.mood && stored.weather == entry.weather &&
               stored.tags == entry.tags && stored.date == entry.date &&
               stored.created_at == entry.created_at;
    }

    static bool same_fields(const DiaryEntryView& stored, const DiaryEntry& entry) {
        return same_but_last_change(stored, entry) && stored.updated_at == entry.updated_at;
    }

    static Result<void> write(Statement& statement, const DiaryEntry& entry) {
        TRY(statement.reset());
        TRY(bind_entry(statement, entry));
        TRY(statement.step());
        return {};
    }

    Database::Locked* m_connection;
    const EntryColumns* m_columns = nullptr;
    MergeRule m_rule = MergeRule::AllFields;
    // The import's instant, when the diary syncs.
    std::optional<WallTime> m_syncing_since;
    Statement m_select;
    Statement m_insert;
    Statement m_update;
};

void count(ImportCounts& counts, Outcome outcome) {
    switch (outcome) {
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

// The name of the savepoint at the start of an import, which a replaced list returns to.
constexpr const char* import_start = "SAVEPOINT import_start";
constexpr const char* back_to_import_start = "ROLLBACK TO import_start";

// Stores the entries as the reader hands them over, until it has read the whole document.
Result<void> merge_all(Database::Locked& connection, const EntryColumns& columns, EntryQueue& queue,
                       ImportCounts& counts, WallTime now, MergeRule rule) {
    TRY(connection.execute_batch(import_start));
    Merger merger = TRY(Merger::prepare(connection, columns, now, rule));
    std::optional<EntryQueue::Batch> batch;
    while ((batch = queue.next(batch))) {
        if (batch->restart) {
            TRY(merger.reset());
            TRY(connection.execute_batch(back_to_import_start));
            counts = {};
        }
        for (const DiaryEntry& entry : batch->entries) {
            count(counts, TRY(merger.merge(entry)));
        }
    }
    return {};
}

// One import read on a thread of its own while its entries are stored on the caller's.
class Import {
  public:
    explicit Import(const EntryReader& read)
        : m_read(read), m_reading(std::async(std::launch::async, [this] { return read_all(); })) {}
    Import(const Import&) = delete;
    Import& operator=(const Import&) = delete;
    Import(Import&&) = delete;
    Import& operator=(Import&&) = delete;
    // Whatever ended the import early, the reader is let run to its end and waited for.
    ~Import() { m_queue.abandon(); }

    // The writes of the whole import, as one transaction's body: an import found faulty after
    // some of its entries were written takes them all back. A fault of the import is the answer
    // even when writing failed too, as it would be had it been read first.
    Result<void> write(Database::Locked& connection, const EntryColumns& columns,
                       ImportCounts& counts, WallTime now, MergeRule rule) {
        auto written = merge_all(connection, columns, m_queue, counts, now, rule);
        TRY(verdict());
        return written;
    }

    // The reader's verdict, for when the transaction could not even begin.
    Result<void> verdict() {
        if (!m_verdict) {
            m_queue.abandon();
            m_verdict = m_reading.get();
        }
        if (!*m_verdict) {
            return AppError::import_failed(m_verdict->error());
        }
        return {};
    }

  private:
    Decoded<void> read_all() {
        // The writer waits for the queue to close, however the reading ends.
        try {
            Decoded<void> verdict = m_read(m_queue);
            m_queue.close();
            return verdict;
        } catch (...) {
            m_queue.close();
            throw;
        }
    }

    const EntryReader& m_read;
    EntryQueue m_queue;
    std::optional<Decoded<void>> m_verdict;
    // Last, so that it is waited for before the queue it fills is gone.
    std::future<Decoded<void>> m_reading;
};

}  // namespace

Result<ImportCounts> merge_entries(AppState& state, const DataKey& key,
                                   const std::vector<DiaryEntry>& entries) {
    ImportCounts counts;
    auto connection = state.db.lock();
    const auto merge_all = [&](const EntryColumns& columns) -> Result<void> {
        Merger merger = TRY(
            Merger::prepare(connection, columns, state.clock->now(), MergeRule::AllButLastChange));
        for (const DiaryEntry& entry : entries) {
            count(counts, TRY(merger.merge(entry)));
        }
        return {};
    };
    TRY(connection.with_entries(key, Access::Write, merge_all));
    return counts;
}

Result<std::optional<ImportCounts>> merge_while_reading(AppState& state, const DataKey& key,
                                                        MergeRule rule, const EntryReader& read,
                                                        const MergeKept& kept) {
    Import import(read);
    ImportCounts counts;
    bool taken_back = false;
    auto connection = state.db.lock();
    const auto write = [&](const EntryColumns& columns) -> Result<void> {
        TRY(import.write(connection, columns, counts, state.clock->now(), rule));
        if (kept && !kept()) {
            taken_back = true;
            return connection.execute_batch(back_to_import_start);
        }
        return {};
    };
    if (auto written = connection.with_entries(key, Access::Write, write); !written) {
        TRY(import.verdict());
        return std::move(written).error();
    }
    if (taken_back) {
        return std::optional<ImportCounts>();
    }
    return std::optional(counts);
}

Result<ImportCounts> import_data(AppState& state, std::string_view json) {
    const HeldKey key = TRY(require_unlocked(state));
    const EntryDefaults defaults{
        .mood = default_mood, .weather = default_weather, .date = date_text(state.clock->today())};
    const EntryReader read = [&](EntrySink& sink) {
        return read_import_document(json, defaults, sink);
    };
    const auto counts = TRY(merge_while_reading(state, key, MergeRule::AllFields, read, nullptr));
    return counts.value_or(ImportCounts{});
}

}  // namespace quillnest
