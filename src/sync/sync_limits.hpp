#pragma once

#include <cstddef>
#include <cstdint>

namespace quillnest {

// When a device compacts its own folder into a snapshot: once this many change files, or bytes
// of them, have gathered since its last snapshot. A change file holds the records of one pass,
// so 32 of them is a few days of writing; a snapshot of 10,000 entries is a few megabytes.
// A change file or snapshot larger than `largest_file` is neither written nor read: a snapshot of
// 100,000 entries is some 70 MB, and a file this large in a device folder is another program's.
struct SyncLimits {
    std::size_t compact_after_files = 32;
    std::uintmax_t compact_after_bytes = std::uintmax_t{4} << 20U;
    std::uint64_t largest_file = std::uint64_t{512} << 20U;
};

}  // namespace quillnest
