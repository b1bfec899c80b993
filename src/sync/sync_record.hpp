#pragma once

#include "sync/stamp.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// The six fields of an entry that change independently of each other.
enum class SyncField : std::size_t { Title, Content, Mood, Weather, Tags, Date };
inline constexpr std::size_t sync_field_count = 6;

// One field's latest write: its value, or nothing once a deletion that saw the write has erased
// it, and the stamp of the write.
struct FieldWrite {
    std::optional<std::string> value;
    Stamp stamp;

    friend bool operator==(const FieldWrite&, const FieldWrite&) = default;
};

// Everything one device knows of one entry: each field's latest write, when the entry was first
// made and last written, the writes it has seen, and the writes that deletions of it had seen.
// Merging two such records is commutative, associative and idempotent.
struct SyncRecord {
    std::string id;
    std::array<FieldWrite, sync_field_count> fields;
    // The first device's `created_at`: the earliest stamp wins.
    FieldWrite created;
    // The `updated_at` of the latest write: the latest stamp wins.
    FieldWrite updated;
    VersionVector seen;
    // Empty while no deletion of the entry is known.
    VersionVector deleted;

    [[nodiscard]] FieldWrite& field(SyncField which) {
        return fields.at(static_cast<std::size_t>(which));
    }
    [[nodiscard]] const FieldWrite& field(SyncField which) const {
        return fields.at(static_cast<std::size_t>(which));
    }

    // Whether the entry is in the diary: never deleted, or written since by a write that no
    // deletion had seen.
    [[nodiscard]] bool visible() const;

    friend bool operator==(const SyncRecord&, const SyncRecord&) = default;
};

// The title a conflict copy gets from the losing version's title.
inline constexpr const char* conflict_copy_suffix = " (冲突副本)";

struct MergeOutcome {
    // Whether the local record differs from what it was.
    bool changed = false;
    // Losing versions of the title or the content, each as an entry of its own.
    std::vector<SyncRecord> copies;
    // Whether fields were written again with new stamps (see merge_record); the record is then
    // a change of this device's own to pass on.
    bool rewritten = false;
};

// Merges `incoming` into `local`. A deletion erases the writes it had seen; when the entry stays
// all the same, through a write the deletion had not seen, the values it would erase are written
// again with stamps from `restamp`, so that the entry stays whole on every device.
MergeOutcome merge_record(SyncRecord& local, const SyncRecord& incoming,
                          const std::function<Stamp()>& restamp);

// Takes in a record never seen here: what merging it into a copy of itself gives, without the
// copy.
MergeOutcome adopt_record(SyncRecord& record, const std::function<Stamp()>& restamp);
// Erases the values of the writes a deletion had seen.
void erase_deleted(SyncRecord& record);

// The conflict copy of `loser`'s version at `stamp`: an id derived from the entry's and the
// stamp, so every device makes the same copy.
SyncRecord conflict_copy(const SyncRecord& loser, const Stamp& stamp);

// A version-4-shaped identifier derived from an entry's id and a stamp.
std::string derived_entry_id(const std::string& id, const Stamp& stamp);

}  // namespace quillnest
