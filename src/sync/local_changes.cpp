#include "sync/local_changes.hpp"

#include "base/clock.hpp"
#include "sync/record_bounds.hpp"
#include "sync/sync_store.hpp"

#include <algorithm>
#include <functional>
#include <variant>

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

namespace {

// A write of this device: each field that differs from what was recorded gets a new stamp. The
// values are views, so that a diary that never synced copies nothing.
Result<void> record_written(Database::Locked& connection, const EntryColumns& columns,
                            const std::string& id, RecordKind kind,
                            const std::array<std::string_view, sync_field_count>& values,
                            const std::string& created_at, const std::string& updated_at,
                            WallTime now) {
    if (!TRY(sync_store::recording(connection))) {
        return {};
    }
    const Stamp stamp = TRY(next_stamp(connection, now));
    SyncRecord record = TRY(sync_store::read_record(connection, columns, id))
                            .value_or(SyncRecord{.id = id,
                                                 .kind = kind,
                                                 .fields = {},
                                                 .created = {.value = created_at, .stamp = stamp},
                                                 .updated = {},
                                                 .seen = {},
                                                 .deletions = {}});
    // An entry written again after its deletion is made anew, whatever it holds.
    const bool made_again = !record.visible();
    for (std::size_t index = 0; index < sync_field_count; ++index) {
        FieldWrite& write = record.fields.at(index);
        if (made_again || write.stamp.device.empty() || write.value != values.at(index)) {
            write = {.value = std::string(values.at(index)), .stamp = stamp};
        }
    }
    record.updated = {.value = updated_at, .stamp = stamp};
    record.seen.add(stamp);
    return sync_store::write_state(connection, record, true);
}

// A deletion of this device of the record of `id`, with its text kept aside by `keep` so that a
// concurrent write can bring the whole record back. A restored entry or template whose record
// the folder has not brought yet keeps what it showed, and its deletion is recorded when the
// record comes (see the sync pass).
Result<void> record_deleted(Database::Locked& connection, const EntryColumns& columns,
                            const std::string& id, WallTime now,
                            const std::function<Result<void>()>& keep) {
    if (!TRY(sync_store::recording(connection))) {
        return {};
    }
    auto known = TRY(sync_store::read_record(connection, columns, id));
    if (!known) {
        return TRY(sync_store::is_placeholder(connection, id)) ? keep() : Result<void>();
    }
    if (!known->visible()) {
        return {};
    }
    const Stamp stamp = TRY(next_stamp(connection, now));
    SyncRecord& record = *known;
    record.seen.add(stamp);
    record.add_deletion(record.seen);
    TRY(sync_store::write_state(connection, record, true));
    return keep();
}

}  // namespace

Result<void> record_entry_written(Database::Locked& connection, const EntryColumns& columns,
                                  const DiaryEntry& entry, WallTime now) {
    return record_written(
        connection, columns, entry.id, RecordKind::Entry,
        {entry.title, entry.content, entry.mood, entry.weather, entry.tags, entry.date},
        entry.created_at, entry.updated_at, now);
}

Result<void> record_template_written(Database::Locked& connection, const EntryColumns& columns,
                                     const TemplateRow& row, WallTime now) {
    const auto texts = template_texts(row.fields);
    std::array<std::string_view, sync_field_count> values{};
    std::ranges::copy(texts, values.begin());
    return record_written(connection, columns, row.fields.id, RecordKind::Template, values,
                          row.created_at, row.updated_at, now);
}

Result<void> record_template_deleted(Database::Locked& connection, const EntryColumns& columns,
                                     const std::string& id, WallTime now) {
    return record_deleted(connection, columns, id, now,
                          [&] { return keep_template_as_deleted(connection, id); });
}

Result<void> record_unrecorded_entries(Database::Locked& connection, const EntryColumns& columns,
                                       WallTime now) {
    const WallTime earliest{std::chrono::milliseconds(earliest_stamp_ms)};
    // A time that does not read, or lies ahead, is no better known than now; one before the
    // earliest stamp another device takes in is as old as a stamp can be.
    const auto changed_at = [&](const std::string& updated_at) {
        return std::min(std::max(parse_rfc3339(updated_at).value_or(now), earliest), now);
    };
    std::vector<std::pair<WallTime, std::variant<DiaryEntry, TemplateRow>>> writes;
    for (DiaryEntry& entry : TRY(sync_store::unrecorded_entries(connection, columns))) {
        const WallTime changed = changed_at(entry.updated_at);
        writes.emplace_back(changed, std::move(entry));
    }
    for (const std::string& id : TRY(template_ids(connection))) {
        if (TRY(sync_store::read_record(connection, columns, id))) {
            continue;
        }
        auto row = TRY(read_template_row(connection, columns, TemplateTable::Shown, id));
        if (row) {
            const WallTime changed = changed_at(row->updated_at);
            writes.emplace_back(changed, std::move(*row));
        }
    }
    // The clock stamps each write at its own time only while the times rise.
    std::ranges::sort(writes, {}, [](const auto& item) { return item.first; });
    for (const auto& [changed, written] : writes) {
        if (const auto* entry = std::get_if<DiaryEntry>(&written)) {
            TRY(record_entry_written(connection, columns, *entry, changed));
        } else {
            TRY(record_template_written(connection, columns, std::get<TemplateRow>(written),
                                        changed));
        }
    }
    return {};
}

Result<void> record_entry_deleted(Database::Locked& connection, const EntryColumns& columns,
                                  const std::string& id, WallTime now) {
    return record_deleted(connection, columns, id, now,
                          [&] { return sync_store::keep_deleted_text(connection, id); });
}

}  // namespace quillnest
