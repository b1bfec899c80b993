#include "commands/on_this_day.hpp"

#include "commands/lock_gate.hpp"

namespace quillnest {

namespace {

Result<void> read_same_day(Database::Locked& connection, const EntryColumns& columns,
                           const std::string& date, EntryListWriter& list) {
    Statement rows = TRY(connection.prepare("SELECT " + columns.select_list() +
                                            " FROM diary_entries WHERE date GLOB ?1 AND date < ?2 "
                                            "ORDER BY date DESC, created_at DESC"));
    // A stored date matches only in the same "YYYY-MM-DD" form, and every year before the given
    // one sorts below its four digits.
    TRY(rows.bind_text(1, "[0-9][0-9][0-9][0-9]" + date.substr(4)));
    TRY(rows.bind_text(2, date.substr(0, 4)));
    return visit_entries(rows, [&](const DiaryEntryView& entry) { list.add(entry); });
}

}  // namespace

Result<EntryListJson> get_on_this_day(AppState& state, const std::string& date) {
    const HeldKey key = TRY(require_unlocked(state));
    auto connection = state.db.lock();
    EntryListWriter list;
    TRY(connection.with_entries(key, Access::Read, [&](const EntryColumns& columns) {
        return read_same_day(connection, columns, date, list);
    }));
    return std::move(list).finish();
}

}  // namespace quillnest
