#pragma once

#include "archive/diary_archive.hpp"
#include "base/result.hpp"
#include "commands/app_state.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillnest {

// A file an export made: its bytes, and how many entries and photos went into it.
struct ExportContents {
    std::string bytes;
    std::int64_t entries = 0;
    std::int64_t photos = 0;
};

// What went into a file written, and its size.
struct ExportedFile {
    std::int64_t entries = 0;
    std::int64_t photos = 0;
    std::uint64_t bytes = 0;
};

// The course every export to a file takes, whatever its form: the lock gate, a place chosen at
// all, the bytes as `make` makes them from the unlocked diary, and the file written beside its
// place under a temporary name, readable by its owner only, flushed and renamed over what is
// there, so that a failure keeps what was at the place. A failure is "导出失败: …".
Result<ExportedFile> export_to_file(
    AppState& state, const std::string& path,
    const std::function<Result<ExportContents>(const HeldKey&)>& make);

// The display copy of every photo an entry refers to and the diary holds.
Result<std::vector<ArchivePhoto>> photos_to_export(AppState& state, const DataKey& key);

}  // namespace quillnest
