/*
 * Creates folders and files with owner-only modes and reads files back through POSIX descriptors,
 * turning a failure into the step that broke and its errno value. Replacing a file runs the
 * private write on a neighbouring temporary name and then renames, so the final name holds either
 * the old bytes or the new. The readers that need a size open first and ask the descriptor, not
 * the path, then share one loop that copes with short reads.
 */
#include "base/private_files.hpp"

#include "base/descriptor.hpp"
#include "base/result.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quillnest {

namespace fs = std::filesystem;

namespace {

// The default argument reads errno at each call, so call this straight after the system call that
// failed, before anything that may overwrite it.
std::unexpected<FileFailure> failed(FileFailure::Step step, int error_number = errno) {
    return std::unexpected(FileFailure{.step = step, .error_number = error_number});
}

}  // namespace

FileResult<void> make_private_folder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return failed(FileFailure::Step::Write);
    }
    return {};
}

FileResult<void> write_private_file(const fs::path& file, std::string_view bytes) {
    const FileResult<void> written = [&]() -> FileResult<void> {
        const Descriptor descriptor(
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (descriptor.get() < 0) {
            return failed(FileFailure::Step::Open);
        }
        // One write may take fewer bytes than offered: of 10 bytes it may take 4, and the next
        // round offers the other 6.
        while (!bytes.empty()) {
            const ssize_t step = ::write(descriptor.get(), bytes.data(), bytes.size());
            if (step < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return failed(FileFailure::Step::Write);
            }
            bytes.remove_prefix(static_cast<std::size_t>(step));
        }
        // replace_file relies on this flush: renamed unflushed, the new name could survive a power
        // cut without its bytes.
        if (::fsync(descriptor.get()) != 0) {
            return failed(FileFailure::Step::Write);
        }
        return {};
    }();
    // After a failed open, whatever stands under the name, such as a link that O_NOFOLLOW refused,
    // must stay. Later failures leave a truncated or partial file.
    if (!written && written.error().step != FileFailure::Step::Open) {
        ::unlink(file.c_str());
    }
    return written;
}

FileResult<void> replace_file(const fs::path& file, std::string_view bytes) {
    const fs::path temporary = temporary_for(file);
    TRY(write_private_file(temporary, bytes));
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        // Saved first, since unlink may change errno.
        const int error_number = errno;
        ::unlink(temporary.c_str());
        return failed(FileFailure::Step::Rename, error_number);
    }
    return {};
}

namespace {

// Reads `count` bytes from `start` on; a file cut short meanwhile reads as what it holds, and its
// reader tells the rest.
FileResult<std::string> read_range(int descriptor, std::size_t start, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t step = ::pread(descriptor, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(start + done));
        if (step < 0) {
            if (errno == EINTR) {
                continue;
            }
            return failed(FileFailure::Step::Read);
        }
        // End of file before `count`: if 100 bytes were asked for and 60 are left, the result
        // shrinks to 60.
        if (step == 0) {
            bytes.resize(done);
            break;
        }
        done += static_cast<std::size_t>(step);
    }
    return bytes;
}

// For a size of 100, a `last` of 30 starts at 70; a `last` of 500 is capped to 100 and starts at
// 0, where plain subtraction would wrap around.
std::size_t start_of_last(std::size_t size, std::optional<std::size_t> last) {
    return last ? size - std::min(size, *last) : 0;
}

}  // namespace

FileResult<std::string> read_file(const fs::path& file, std::optional<std::size_t> last) {
    const Descriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (descriptor.get() < 0) {
        return failed(FileFailure::Step::Open);
    }
    struct stat status{};
    if (::fstat(descriptor.get(), &status) != 0) {
        return failed(FileFailure::Step::Read);
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    const std::size_t start = start_of_last(size, last);
    return read_range(descriptor.get(), start, size - start);
}

FileResult<std::string> read_foreign_file(const fs::path& file, std::uint64_t limit,
                                          std::optional<std::size_t> last) {
    const Descriptor descriptor(
        ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (descriptor.get() < 0) {
        return failed(FileFailure::Step::Open);
    }
    struct stat status{};
    if (::fstat(descriptor.get(), &status) != 0) {
        return failed(FileFailure::Step::Read);
    }
    if (!S_ISREG(status.st_mode)) {
        return failed(FileFailure::Step::Kind, EINVAL);
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    const std::size_t start = start_of_last(static_cast<std::size_t>(size), last);
    // The limit binds the bytes to be read, not the whole file: with 5000 bytes and a limit of
    // 1000, asking for the last 800 passes and asking for everything fails.
    if (size - start > limit) {
        return failed(FileFailure::Step::Size, EFBIG);
    }
    return read_range(descriptor.get(), start, static_cast<std::size_t>(size) - start);
}

FileResult<std::string> read_file_head(const fs::path& file, std::size_t count) {
    const Descriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (descriptor.get() < 0) {
        return failed(FileFailure::Step::Open);
    }
    std::string bytes(count, '\0');
    ssize_t got = -1;
    do {
        got = ::pread(descriptor.get(), bytes.data(), count, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        return failed(FileFailure::Step::Read);
    }
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

// /a/b.json gives /a/.b.json.tmp: staying in the same folder keeps the rename within one file
// system, which it needs.
fs::path temporary_for(const fs::path& file) {
    // Built up in place: g++ 12 at -O2 sees a false overlap in `"." + std::string` (-Wrestrict).
    std::string name = ".";
    name += file.filename().string();
    name += ".tmp";
    return file.parent_path() / name;
}

}  // namespace quillnest
