#pragma once

#include <cstddef>
#include <cstdint>

namespace quillnest {

// When a device compacts its own folder into a snapshot: once this many change files, or bytes
// of them, have gathered since its last snapshot. A change file holds the records of one pass,
// so 32 of them is a few days of writing; a snapshot of 10,000 entries is a few megabytes.
struct SyncLimits {
    std::size_t compact_after_files = 32;
    std::uintmax_t compact_after_bytes = std::uintmax_t{4} << 20U;
};

}  // namespace quillnest
