#include "sync/local_changes.hpp"

#include "sync/sync_store.hpp"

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
    if (!TRY(sync_store::enabled(connection))) {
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
                                 .deleted = {}});
    for (std::size_t index = 0; index < sync_field_count; ++index) {
        FieldWrite& write = record.fields.at(index);
        if (write.stamp.device.empty() || write.value != *values.at(index)) {
            write = {.value = *values.at(index), .stamp = stamp};
        }
    }
    record.updated = {.value = entry.updated_at, .stamp = stamp};
    record.seen.add(stamp);
    return sync_store::write_state(connection, record, true);
}

Result<void> record_entry_deleted(Database::Locked& connection, const EntryColumns& columns,
                                  const std::string& id, WallTime now) {
    if (!TRY(sync_store::enabled(connection))) {
        return {};
    }
    auto known = TRY(sync_store::read_record(connection, columns, id));
    if (!known || !known->visible()) {
        return {};
    }
    const Stamp stamp = TRY(next_stamp(connection, now));
    SyncRecord& record = *known;
    record.seen.add(stamp);
    record.deleted.merge(record.seen);
    erase_deleted(record);
    return sync_store::write_state(connection, record, true);
}

}  // namespace quillnest
