/*
 * Decides whether a record's id and stamps are acceptable, naming the first problem found. The
 * stamps inside its version vectors are checked along with its own, so a single bad time refuses
 * the whole record.
 */
#include "sync/record_bounds.hpp"

#include <algorithm>

namespace quillnest {

namespace {

bool in_window(std::int64_t ms, std::int64_t now_ms) {
    // Zero passes as a special case; other times must lie in the window, both ends included.
    return ms == 0 || (ms >= earliest_stamp_ms && ms <= now_ms + stamp_lead_ms);
}

bool vector_in_window(const VersionVector& vector, std::int64_t now_ms) {
    // An empty vector passes.
    return std::ranges::all_of(vector.readings(), [&](const auto& reading) {
        return in_window(reading.second.ms, now_ms);
    });
}

}  // namespace

std::optional<std::string> out_of_bounds(const SyncRecord& record, std::int64_t now_ms) {
    if (record.id.empty() || record.id.size() > longest_entry_id) {
        return "日记编号无效";
    }
    const bool stamps_in_window =
        std::ranges::all_of(
            record.fields,
            [&](const FieldWrite& write) { return in_window(write.stamp.ms, now_ms); }) &&
        in_window(record.created.stamp.ms, now_ms) && in_window(record.updated.stamp.ms, now_ms) &&
        vector_in_window(record.seen, now_ms) &&
        std::ranges::all_of(record.deletions, [&](const VersionVector& deletion) {
            return vector_in_window(deletion, now_ms);
        });
    if (!stamps_in_window) {
        return "时间超出范围";
    }
    return std::nullopt;
}

}  // namespace quillnest
