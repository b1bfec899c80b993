#include "sync/sync_record.hpp"

#include "commands/entry_id.hpp"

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

// Whether `incoming` takes the place of `held` as the better of two writes of one field. A write
// that no deletion has seen beats one that a deletion has erased or is about to erase, since an
// edit made concurrently with a deletion wins; among the rest the later stamp wins. The same
// stamp is the same write, whose value one side may have erased already.
bool replaces_as_better(const FieldWrite& incoming, const FieldWrite& held,
                        const VersionVector& deleted) {
    // Only a write with a value can be alive, and an erased write ranks below one still holding
    // the value that a restore can bring back.
    const auto rank = [&](const FieldWrite& write) {
        return (write.value && !deleted.covers(write.stamp) ? 2 : 0) + (write.value ? 1 : 0);
    };
    if (rank(held) != rank(incoming)) {
        return rank(held) < rank(incoming);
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
// other's write and neither was deleted.
void keep_conflicts(const SyncRecord& local, const SyncRecord& incoming,
                    const VersionVector& deleted, std::vector<SyncRecord>& copies) {
    for (const SyncField field : {SyncField::Title, SyncField::Content}) {
        const FieldWrite& mine = local.field(field);
        const FieldWrite& theirs = incoming.field(field);
        if (mine.stamp == theirs.stamp) {
            continue;
        }
        const bool theirs_wins = replaces_as_better(theirs, mine, deleted);
        const SyncRecord& winner = theirs_wins ? incoming : local;
        const SyncRecord& loser = theirs_wins ? local : incoming;
        const FieldWrite& winning = winner.field(field);
        const FieldWrite& losing = loser.field(field);
        if (!winning.value || !losing.value || *winning.value == *losing.value ||
            deleted.covers(winning.stamp) || deleted.covers(losing.stamp) ||
            winner.seen.covers(losing.stamp) || loser.seen.covers(winning.stamp)) {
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
    return deleted.empty() || std::ranges::any_of(fields, [&](const FieldWrite& write) {
               return !deleted.covers(write.stamp);
           });
}

void erase_deleted(SyncRecord& record) {
    for (FieldWrite& write : record.fields) {
        if (record.deleted.covers(write.stamp)) {
            write.value.reset();
        }
    }
}

namespace {

// What the record's deletions leave of it: the writes they had seen are erased, or, while the
// entry stays through a write they had not seen, written again. Whether anything was written
// again.
bool settle_deletions(SyncRecord& record, const std::function<Stamp()>& restamp) {
    bool rewritten = false;
    if (record.visible()) {
        for (FieldWrite& write : record.fields) {
            if (write.value && record.deleted.covers(write.stamp)) {
                write.stamp = restamp();
                record.seen.add(write.stamp);
                rewritten = true;
            }
        }
    }
    erase_deleted(record);
    return rewritten;
}

}  // namespace

MergeOutcome merge_record(SyncRecord& local, const SyncRecord& incoming,
                          const std::function<Stamp()>& restamp) {
    MergeOutcome outcome;
    const SyncRecord before = local;
    VersionVector deleted = local.deleted;
    deleted.merge(incoming.deleted);
    keep_conflicts(local, incoming, deleted, outcome.copies);
    for (std::size_t index = 0; index < sync_field_count; ++index) {
        if (replaces_as_better(incoming.fields.at(index), local.fields.at(index), deleted)) {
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
    local.deleted = std::move(deleted);
    outcome.rewritten = settle_deletions(local, restamp);
    outcome.changed = local != before;
    return outcome;
}

MergeOutcome adopt_record(SyncRecord& record, const std::function<Stamp()>& restamp) {
    return {.changed = true, .copies = {}, .rewritten = settle_deletions(record, restamp)};
}

SyncRecord conflict_copy(const SyncRecord& loser, const Stamp& stamp) {
    SyncRecord copy{.id = derived_entry_id(loser.id, stamp),
                    .fields = {},
                    .created = {.value = loser.created.value, .stamp = stamp},
                    .updated = {.value = loser.updated.value, .stamp = stamp},
                    .seen = {},
                    .deleted = {}};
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
    copy.field(SyncField::Title).value =
        loser.field(SyncField::Title).value.value_or("") + conflict_copy_suffix;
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
