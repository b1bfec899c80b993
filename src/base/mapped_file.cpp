/*
 * Opens a file, checks it and maps its bytes for reading. Kind, size and time are all asked of the
 * open descriptor, so a path replaced meanwhile cannot mix two files. The descriptor closes when
 * `open` returns, but the mapping lasts until the object that owns it is destroyed.
 */
#include "base/mapped_file.hpp"

#include "base/descriptor.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace quillnest {

FileResult<MappedFile> MappedFile::open(const std::filesystem::path& path, std::uint64_t limit) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (file.get() < 0) {
        return std::unexpected(FileFailure{.step = FileFailure::Step::Open, .error_number = errno});
    }
    struct stat status{};
    if (::fstat(file.get(), &status) != 0) {
        return std::unexpected(FileFailure{.step = FileFailure::Step::Read, .error_number = errno});
    }
    if (!S_ISREG(status.st_mode)) {
        return std::unexpected(
            FileFailure{.step = FileFailure::Step::Kind, .error_number = EINVAL});
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > limit) {
        return std::unexpected(FileFailure{.step = FileFailure::Step::Size, .error_number = EFBIG});
    }
    const std::chrono::sys_seconds modified{std::chrono::seconds{status.st_mtim.tv_sec}};
    // mmap refuses a length of zero, so an empty file is held as a null pointer, which the
    // destructor skips.
    if (size == 0) {
        return MappedFile(nullptr, 0, modified);
    }
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.get(), 0);
    if (mapped == MAP_FAILED) {
        return std::unexpected(FileFailure{.step = FileFailure::Step::Read, .error_number = errno});
    }
    return MappedFile(mapped, size, modified);
}

// The source is left with a null pointer, so the pages are unmapped only once.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_modified(other.m_modified) {}

MappedFile::~MappedFile() {
    if (m_data != nullptr) {
        ::munmap(m_data, m_size);
    }
}

}  // namespace quillnest
