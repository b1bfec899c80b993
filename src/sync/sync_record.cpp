#include "sync/sync_record.hpp"

#include "commands/entry_id.hpp"

#include <openssl/sha.h>

#include <algorithm>

namespace quillnest {

namespace {

// Two writes of one field: the later stamp wins. The same stamp is the same write, whose value
// one side may have erased already; two values under one stamp (a device's history copied and
// written on in two places) are ordered by their bytes, so every device keeps the same.
const FieldWrite& later(const FieldWrite& a, const FieldWrite& b) {
    if (a.stamp != b.stamp) {
        return a.stamp > b.stamp ? a : b;
    }
    return a.value < b.value ? b : a;
}

const FieldWrite& earlier(const FieldWrite& a, const FieldWrite& b) {
    if (a.stamp != b.stamp) {
        return a.stamp < b.stamp ? a : b;
    }
    return a.value < b.value ? b : a;
}

// The losing version of a title or content that the winner's writer had not seen.
void keep_conflicts(const SyncRecord& local, const SyncRecord& incoming,
                    std::vector<SyncRecord>& copies) {
    for (const SyncField field : {SyncField::Title, SyncField::Content}) {
        const FieldWrite& mine = local.field(field);
        const FieldWrite& theirs = incoming.field(field);
        if (mine.stamp == theirs.stamp) {
            continue;
        }
        const bool theirs_wins = theirs.stamp > mine.stamp;
        const SyncRecord& winner = theirs_wins ? incoming : local;
        const SyncRecord& loser = theirs_wins ? local : incoming;
        const FieldWrite& winning = winner.field(field);
        const FieldWrite& losing = loser.field(field);
        if (winner.seen.covers(losing.stamp) || !winning.value || !losing.value ||
            *winning.value == *losing.value) {
            continue;
        }
        SyncRecord copy = conflict_copy(loser, losing.stamp);
        if (std::ranges::none_of(copies, [&](const SyncRecord& made) { return made.id == copy.id; })) {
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

MergeOutcome merge_record(SyncRecord& local, const SyncRecord& incoming,
                          const std::function<Stamp()>& restamp) {
    MergeOutcome outcome;
    const SyncRecord before = local;
    keep_conflicts(local, incoming, outcome.copies);
    for (std::size_t index = 0; index < sync_field_count; ++index) {
        local.fields.at(index) = later(local.fields.at(index), incoming.fields.at(index));
    }
    local.created = earlier(local.created, incoming.created);
    local.updated = later(local.updated, incoming.updated);
    local.seen.merge(incoming.seen);
    local.deleted.merge(incoming.deleted);
    if (local.visible()) {
        for (FieldWrite& write : local.fields) {
            if (write.value && local.deleted.covers(write.stamp)) {
                write.stamp = restamp();
                local.seen.add(write.stamp);
                outcome.rewritten = true;
            }
        }
    }
    erase_deleted(local);
    outcome.changed = local != before;
    return outcome;
}

SyncRecord conflict_copy(const SyncRecord& loser, const Stamp& stamp) {
    SyncRecord copy{.id = derived_entry_id(loser.id, stamp),
                    .fields = {},
                    .created = {.value = loser.created.value, .stamp = stamp},
                    .updated = {.value = loser.updated.value, .stamp = stamp},
                    .seen = {},
                    .deleted = {}};
    for (std::size_t index = 0; index < sync_field_count; ++index) {
        copy.fields.at(index) = {.value = loser.fields.at(index).value.value_or(""), .stamp = stamp};
    }
    copy.field(SyncField::Title).value->append(conflict_copy_suffix);
    copy.seen.add(stamp);
    return copy;
}

std::string derived_entry_id(const std::string& id, const Stamp& stamp) {
    const std::string source =
        id + '\n' + std::to_string(stamp.ms) + '\n' + std::to_string(stamp.counter) + '\n' + stamp.device;
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the bytes of the text
    SHA256(reinterpret_cast<const unsigned char*>(source.data()), source.size(), digest.data());
    std::array<unsigned char, 16> bytes{};
    std::copy_n(digest.begin(), bytes.size(), bytes.begin());
    return uuid_text(bytes);
}

}  // namespace quillnest
