#include "sync/sync_record.hpp"

#include "base/random_id.hpp"

#include <openssl/sha.h>

#include <algorithm>

namespace quillnest {

namespace {

// Whether `incoming` takes the place of `held` as the later of two writes of one field. The same
// stamp with two values (a device's history copied and written on in two places) is ordered by
// the values' bytes, so every device keeps the same.
bool replaces_as_later(const FieldWrite& incoming, const FieldWrite& held) {
    if (held.stamp != incoming.stamp) {
        return incoming.stamp > held.stamp;
    }
    return held.value < incoming.value;
}

// Whether `incoming` takes the place of `held` as the field's write. Only files of an earlier
// format hold a write whose value a deletion erased, and any value beats none.
bool replaces_as_field(const FieldWrite& incoming, const FieldWrite& held) {
    if (held.value.has_value() != incoming.value.has_value()) {
        return incoming.value.has_value();
    }
    return replaces_as_later(incoming, held);
}

bool replaces_as_earlier(const FieldWrite& incoming, const FieldWrite& held) {
    if (held.stamp != incoming.stamp) {
        return incoming.stamp < held.stamp;
    }
    return held.value < incoming.value;
}

// The losing version of a title or content, when its writer and the winner's had not seen each
// other's write. A deletion that had seen the losing version showed it or left the conflict to
// the device that had both.
void keep_conflicts(const SyncRecord& local, const SyncRecord& incoming, const SyncRecord& merged,
                    std::vector<SyncRecord>& copies) {
    for (const SyncField field : {SyncField::Title, SyncField::Content}) {
        const FieldWrite& mine = local.field(field);
        const FieldWrite& theirs = incoming.field(field);
        if (mine.stamp == theirs.stamp) {
            continue;
        }
        const bool theirs_wins = replaces_as_field(theirs, mine);
        const SyncRecord& winner = theirs_wins ? incoming : local;
        const SyncRecord& loser = theirs_wins ? local : incoming;
        const FieldWrite& winning = winner.field(field);
        const FieldWrite& losing = loser.field(field);
        if (!winning.value || !losing.value || *winning.value == *losing.value ||
            merged.deletion_saw(losing.stamp) || winner.seen.covers(losing.stamp) ||
            loser.seen.covers(winning.stamp)) {
            continue;
        }
        SyncRecord copy = conflict_copy(loser, losing.stamp);
        if (std::ranges::none_of(copies,
                                 [&](const SyncRecord& made) { return made.id == copy.id; })) {
            copies.push_back(std::move(copy));
        }
    }
}

}  // namespace

bool SyncRecord::visible() const {
    return std::ranges::none_of(deletions, [&](const VersionVector& deletion) {
        return std::ranges::all_of(
            fields, [&](const FieldWrite& write) { return deletion.covers(write.stamp); });
    });
}

bool SyncRecord::deletion_saw(const Stamp& stamp) const {
    return std::ranges::any_of(
        deletions, [&](const VersionVector& deletion) { return deletion.covers(stamp); });
}

void SyncRecord::add_deletion(const VersionVector& vector) {
    if (std::ranges::any_of(deletions,
                            [&](const VersionVector& held) { return held.includes(vector); })) {
        return;
    }
    std::erase_if(deletions, [&](const VersionVector& held) { return vector.includes(held); });
    // Kept in one order, so that records holding the same deletions are equal and encode alike.
    deletions.insert(std::ranges::upper_bound(deletions, vector.readings(), std::less<>(),
                                              &VersionVector::readings),
                     vector);
}

MergeOutcome merge_record(SyncRecord& local, const SyncRecord& incoming) {
    MergeOutcome outcome;
    // Ids are random, so records of one id and two kinds come only from a file made to mislead:
    // the one held stands.
    if (incoming.kind != local.kind) {
        return outcome;
    }
    const SyncRecord before = local;
    for (const VersionVector& deletion : incoming.deletions) {
        local.add_deletion(deletion);
    }
    for (std::size_t index = 0; index < sync_field_count; ++index) {
        if (replaces_as_field(incoming.fields.at(index), local.fields.at(index))) {
            local.fields.at(index) = incoming.fields.at(index);
        }
    }
    if (replaces_as_earlier(incoming.created, local.created)) {
        local.created = incoming.created;
    }
    if (replaces_as_later(incoming.updated, local.updated)) {
        local.updated = incoming.updated;
    }
    local.seen.merge(incoming.seen);
    keep_conflicts(before, incoming, local, outcome.copies);
    outcome.changed = local != before;
    return outcome;
}

std::array<std::string, sync_field_count> template_texts(const EntryTemplate& fields) {
    std::array<std::string, sync_field_count> texts{};
    texts.at(static_cast<std::size_t>(SyncField::Title)) = fields.title;
    texts.at(static_cast<std::size_t>(SyncField::Content)) = fields.content;
    texts.at(static_cast<std::size_t>(template_name_field)) = fields.name;
    texts.at(static_cast<std::size_t>(template_default_field)) = fields.is_default ? "1" : "0";
    return texts;
}

SyncRecord conflict_copy(const SyncRecord& loser, const Stamp& stamp) {
    SyncRecord copy{.id = derived_entry_id(loser.id, stamp),
                    .kind = loser.kind,
                    .fields = {},
                    .created = {.value = loser.created.value, .stamp = stamp},
                    .updated = {.value = loser.updated.value, .stamp = stamp},
                    .seen = {},
                    .deletions = {}};
    // The fields the losing write wrote are the same on every device that makes the copy. The
    // others are what that device's record held beside them, which may differ from device to
    // device: they get the lowest stamp of the writer, so that a copy made elsewhere from the
    // same write keeps every field the write wrote, and the rest are settled by their bytes.
    const Stamp beside{.ms = 0, .counter = 0, .device = stamp.device};
    for (std::size_t index = 0; index < sync_field_count; ++index) {
        const FieldWrite& write = loser.fields.at(index);
        copy.fields.at(index) = {.value = write.value.value_or(""),
                                 .stamp = write.stamp == stamp ? stamp : beside};
    }
    // A template's copy is told apart by its name, which is what the person sees of it.
    const SyncField named =
        loser.kind == RecordKind::Template ? template_name_field : SyncField::Title;
    copy.field(named).value = loser.field(named).value.value_or("") + conflict_copy_suffix;
    // Only one template is the default; the copy never is.
    if (loser.kind == RecordKind::Template) {
        copy.field(template_default_field).value = "0";
    }
    copy.seen.add(stamp);
    return copy;
}

std::string derived_entry_id(const std::string& id, const Stamp& stamp) {
    const std::string source = id + '\n' + std::to_string(stamp.ms) + '\n' +
                               std::to_string(stamp.counter) + '\n' + stamp.device;
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the bytes of the text
    SHA256(reinterpret_cast<const unsigned char*>(source.data()), source.size(), digest.data());
    std::array<unsigned char, 16> bytes{};
    std::copy_n(digest.begin(), bytes.size(), bytes.begin());
    return uuid_text(bytes);
}

}  // namespace quillnest
