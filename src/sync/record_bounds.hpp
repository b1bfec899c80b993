#pragma once

#include "sync/sync_record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace quillnest {

// The stamps a record from the folder may carry: from the year 2000 to a year ahead of this
// device's clock. Anything outside was written by a clock gone wrong or by someone who can write
// into the folder, and taking it in would pin every clock that sees it. A stamp of 0 is the mark
// a conflict copy gives the fields its losing write did not write.
inline constexpr std::int64_t earliest_stamp_ms = 946'684'800'000;
inline constexpr std::int64_t stamp_lead_ms = std::int64_t{366} * 24 * 60 * 60 * 1000;
// An entry's id is a UUID, or what an imported diary called it.
inline constexpr std::size_t longest_entry_id = 256;

// Why the record may not be applied on a device whose clock reads `now_ms`, or nothing.
std::optional<std::string> out_of_bounds(const SyncRecord& record, std::int64_t now_ms);

}  // namespace quillnest
