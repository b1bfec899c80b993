#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

// Why a file operation failed: the step that failed and the system's error number.
struct FileFailure {
    // `Kind`: not a regular file; `Size`: larger than the reader takes.
    enum class Step { Open, Read, Write, Rename, Kind, Size };
    Step step;
    int error_number;
};

template <typename T>
using FileResult = std::expected<T, FileFailure>;

// A folder only this user may enter; one that is already there is left as it is.
FileResult<void> make_private_folder(const std::filesystem::path& folder);

// Writes `bytes` to the file and flushes it to the disk: a new file is made readable by this user
// only, one already there is emptied first. What a failure leaves is removed.
FileResult<void> write_private_file(const std::filesystem::path& file, std::string_view bytes);

// Puts `bytes` under the name `file` whole or not at all: written beside it under a temporary
// name, flushed, then renamed over it. The folder itself is not flushed.
FileResult<void> replace_file(const std::filesystem::path& file, std::string_view bytes);

// The whole file, or only its last `last` bytes, read in one call.
FileResult<std::string> read_file(const std::filesystem::path& file,
                                  std::optional<std::size_t> last = std::nullopt);

// A file from a folder others write into: opened once, without following a link or waiting for a
// pipe's writer, refused unless that descriptor is a regular file of at most `limit` bytes, and
// read from it; only its last `last` bytes when asked. A file that grows meanwhile is read to the
// size it had when opened, so nothing larger than `limit` is ever held.
FileResult<std::string> read_foreign_file(const std::filesystem::path& file, std::uint64_t limit,
                                          std::optional<std::size_t> last = std::nullopt);

// At most the first `count` bytes of the file.
FileResult<std::string> read_file_head(const std::filesystem::path& file, std::size_t count);

// The hidden name a file is written under before it is renamed into place.
std::filesystem::path temporary_for(const std::filesystem::path& file);

}  // namespace quillnest
