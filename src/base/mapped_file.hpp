#pragma once

#include "base/private_files.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace quillnest {

// A file's bytes mapped read-only: a large archive costs the pages that are read, not its size in
// memory. Opened without following a link or waiting for a pipe, and refused unless it is a
// regular file of at most `limit` bytes.
class MappedFile {
  public:
    static FileResult<MappedFile> open(const std::filesystem::path& path, std::uint64_t limit);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&&) = delete;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // Valid while the mapping is, wherever the object is moved.
    [[nodiscard]] std::string_view bytes() const {
        return {static_cast<const char*>(m_data), m_size};
    }
    // When the file was last changed, to the second.
    [[nodiscard]] std::chrono::sys_seconds modified() const { return m_modified; }

  private:
    MappedFile(void* data, std::size_t size, std::chrono::sys_seconds modified)
        : m_data(data), m_size(size), m_modified(modified) {}

    void* m_data;
    std::size_t m_size;
    std::chrono::sys_seconds m_modified;
};

}  // namespace quillnest
