#include "sync/local_changes.hpp"

#include "base/clock.hpp"
#include "sync/record_bounds.hpp"
#include "sync/sync_store.hpp"

#include <algorithm>

namespace quillnest {

std::int64_t wall_ms(WallTime now) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

namespace {

// A stamp for a write of this device, with the clock kept moving in the same transaction.
Result<Stamp> next_stamp(Database::Locked& connection, WallTime now) {
    SyncConfig config = TRY(sync_store::read_config(connection));
    Stamp stamp = config.clock.tick(wall_ms(now), config.device_id);
    TRY(sync_store::write_config(connection, config));
    return stamp;
}

}  // namespace

Result<void> record_entry_written(Database::Locked& connection, const EntryColumns& columns,
                                  const DiaryEntry& entry, WallTime now) {
    if (!TRY(sync_store::recording(connection))) {
        return {};
    }
    const Stamp stamp = TRY(next_stamp(connection, now));
    const std::array<const std::string*, sync_field_count> values{
        &entry.title, &entry.content, &entry.mood, &entry.weather, &entry.tags, &entry.date};
    SyncRecord record =
        TRY(sync_store::read_record(connection, columns, entry.id))
            .value_or(SyncRecord{.id = entry.id,
                                 .fields = {},
                                 .created = {.value = entry.created_at, .stamp = stamp},
                                 .updated = {},
                                 .seen = {},
                                 .deletions = {}});
    // An entry written again after its deletion is made anew, whatever it holds.
    const bool made_again = !record.visible();
    for (std::size_t index = 0; index < sync_field_count; ++index) {
        FieldWrite& write = record.fields.at(index);
        if (made_again || write.stamp.device.empty() || write.value != *values.at(index)) {
            write = {.value = *values.at(index), .stamp = stamp};
        }
    }
    record.updated = {.value = entry.updated_at, .stamp = stamp};
    record.seen.add(stamp);
    return sync_store::write_state(connection, record, true);
}

Result<void> record_unrecorded_entries(Database::Locked& connection, const EntryColumns& columns,
                                       WallTime now) {
    const WallTime earliest{std::chrono::milliseconds(earliest_stamp_ms)};
    std::vector<std::pair<WallTime, DiaryEntry>> entries;
    for (DiaryEntry& entry : TRY(sync_store::unrecorded_entries(connection, columns))) {
        // A time that does not read, or lies ahead, is no better known than now; one before the
        // earliest stamp another device takes in is as old as a stamp can be.
        const WallTime changed =
            std::min(std::max(parse_rfc3339(entry.updated_at).value_or(now), earliest), now);
        entries.emplace_back(changed, std::move(entry));
    }
    // The clock stamps each write at its own time only while the times rise.
    std::ranges::sort(entries, {}, [](const auto& item) { return item.first; });
    for (const auto& [changed, entry] : entries) {
        TRY(record_entry_written(connection, columns, entry, changed));
    }
    return {};
}

Result<void> record_entry_deleted(Database::Locked& connection, const EntryColumns& columns,
                                  const std::string& id, WallTime now) {
    if (!TRY(sync_store::recording(connection))) {
        return {};
    }
    auto known = TRY(sync_store::read_record(connection, columns, id));
    if (!known) {
        // A restored entry whose record the folder has not brought yet: what it showed is kept,
        // and the deletion is recorded when the record comes (see the sync pass).
        return TRY(sync_store::is_placeholder(connection, id))
                   ? sync_store::keep_deleted_text(connection, id)
                   : Result<void>();
    }
    if (!known->visible()) {
        return {};
    }
    const Stamp stamp = TRY(next_stamp(connection, now));
    SyncRecord& record = *known;
    record.seen.add(stamp);
    record.add_deletion(record.seen);
    TRY(sync_store::write_state(connection, record, true));
    return sync_store::keep_deleted_text(connection, id);
}

}  // namespace quillnest
