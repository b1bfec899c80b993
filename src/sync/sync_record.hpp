#pragma once

#include "models/entry_template.hpp"
#include "sync/stamp.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// The six fields of an entry that change independently of each other.
enum class SyncField : std::size_t { Title, Content, Mood, Weather, Tags, Date };
inline constexpr std::size_t sync_field_count = 6;

// What a record is of: an entry, or an entry template, whose name stands in the entry's mood
// field and whether it is the default ("1" or "0") in its weather field; its tags and date stay
// empty. Both merge by the same rules.
enum class RecordKind : std::uint8_t { Entry = 0, Template = 1 };
inline constexpr SyncField template_name_field = SyncField::Mood;
inline constexpr SyncField template_default_field = SyncField::Weather;

// A template's text as a record's six fields, in their order.
std::array<std::string, sync_field_count> template_texts(const EntryTemplate& fields);

// One field's latest write: its value and the stamp of the write. A deletion keeps the value, since
// a write the deletion had not seen may keep the entry; only files of an earlier format hold
// writes whose value a deletion erased.
struct FieldWrite {
    std::optional<std::string> value;
    Stamp stamp;

    friend bool operator==(const FieldWrite&, const FieldWrite&) = default;
};

// Everything one device knows of one entry: each field's latest write, when the entry was first
// made and last written, the writes it has seen, and for each deletion of it the writes that
// deletion had seen. Merging two such records is commutative, associative and idempotent.
struct SyncRecord {
    std::string id;
    RecordKind kind = RecordKind::Entry;
    std::array<FieldWrite, sync_field_count> fields;
    // The first device's `created_at`: the earliest stamp wins.
    FieldWrite created;
    // The `updated_at` of the latest write: the latest stamp wins.
    FieldWrite updated;
    VersionVector seen;
    // What each deletion of the entry had seen, none covering another; empty while no deletion
    // is known.
    std::vector<VersionVector> deletions;

    [[nodiscard]] FieldWrite& field(SyncField which) {
        return fields.at(static_cast<std::size_t>(which));
    }
    [[nodiscard]] const FieldWrite& field(SyncField which) const {
        return fields.at(static_cast<std::size_t>(which));
    }

    // Whether the entry is in the diary: no single deletion had seen the latest write of every
    // field.
    [[nodiscard]] bool visible() const;
    // Whether some deletion had seen `stamp`.
    [[nodiscard]] bool deletion_saw(const Stamp& stamp) const;
    // Takes in a deletion that had seen `vector`.
    void add_deletion(const VersionVector& vector);

    friend bool operator==(const SyncRecord&, const SyncRecord&) = default;
};

// The title a conflict copy gets from the losing version's title.
inline constexpr const char* conflict_copy_suffix = " (冲突副本)";

struct MergeOutcome {
    // Whether the local record differs from what it was.
    bool changed = false;
    // Losing versions of the title or the content, each as an entry of its own.
    std::vector<SyncRecord> copies;
};

// Merges `incoming` into `local`: each field takes its latest write, whatever deletions had seen,
// so that an entry a concurrent write keeps holds every field's last write. A record of another
// kind changes nothing.
MergeOutcome merge_record(SyncRecord& local, const SyncRecord& incoming);

// The conflict copy of `loser`'s version at `stamp`: an id derived from the entry's and the
// stamp, so every device makes the same copy.
SyncRecord conflict_copy(const SyncRecord& loser, const Stamp& stamp);

// A version-4-shaped identifier derived from an entry's id and a stamp.
std::string derived_entry_id(const std::string& id, const Stamp& stamp);

}  // namespace quillnest
