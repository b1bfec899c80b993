/*
 * Renaming and deleting are one rewrite, told apart by whether there is a new tag. It finds the
 * candidate entries, computes each one's new tag list and saves those that change, all with a
 * single instant, so every entry of one run carries the same update time.
 */
#include "commands/tag_tidy.hpp"

#include "base/clock.hpp"
#include "commands/lock_gate.hpp"
#include "db/entry_rows.hpp"
#include "models/tag_list.hpp"
#include "sync/local_changes.hpp"

namespace quillnest {

namespace {

// Rewrites, in one transaction, the tags of every entry that carries `from`: to `to`, or
// without it when `to` is none.
Result<TagsRewritten> rewrite_tag(AppState& state, const std::string& from,
                                  std::optional<std::string_view> to) {
    const HeldKey key = TRY(require_unlocked(state));
    // Renaming a tag to itself would move update times for nothing, so it answers zero entries. A
    // deletion never stops here, since an empty optional equals no string.
    if (to == from) {
        return TagsRewritten{};
    }
    auto connection = state.db.lock();
    const WallTime instant = state.clock->now();
    const std::string now = rfc3339_utc(instant);
    TagsRewritten rewritten;
    auto written = connection.with_entries(
        key, Access::Write, [&](const EntryColumns& columns) -> Result<void> {
            for (DiaryEntry& entry : TRY(entries_with_tags_holding(connection, columns, from))) {
                auto tags = retagged(entry.tags, from, to);
                // No new list means nothing to change: the entry keeps its update time and is not
                // counted.
                if (!tags) {
                    continue;
                }
                entry.tags = std::move(*tags);
                entry.updated_at = now;
                // The record for the sync is made against the stored entry, so it has to come
                // before the tags are overwritten.
                TRY(record_entry_written(connection, columns, entry, instant));
                TRY(write_entry_tags(connection, columns, entry));
                ++rewritten.entries;
            }
            return {};
        });
    TRY(written);
    return rewritten;
}

}  // namespace

Result<TagsRewritten> rename_tag(AppState& state, const std::string& from, const std::string& to) {
    return rewrite_tag(state, from, to);
}

Result<TagsRewritten> delete_tag(AppState& state, const std::string& tag) {
    return rewrite_tag(state, tag, std::nullopt);
}

void to_json(nlohmann::ordered_json& json, const TagsRewritten& rewritten) {
    json = nlohmann::ordered_json{{"entries", rewritten.entries}};
}

}  // namespace quillnest
