#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillnest {

// One entry as the central directory lists it.
struct ZipEntry {
    // The bytes as stored; not checked, not turned into a path.
    std::string name;
    // The number as stored, so that entries this reader cannot unpack are still listed.
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressed_size = 0;
    std::uint32_t uncompressed_size = 0;
    std::uint32_t local_header_offset = 0;
};

// Reads a whole ZIP archive held in memory, which may come from anywhere: every length and
// offset in it is checked against the bytes actually there before it is used. Only the classic
// 32-bit layout, stored and deflated entries, without encryption, are read.
class ZipReader {
  public:
    // Finds the end record, behind a comment of up to 65,535 bytes, and lists the central
    // directory. The reader only looks at `archive`: it must outlive the reader.
    static std::expected<ZipReader, std::string> open(std::string_view archive);
    static std::expected<ZipReader, std::string> open(std::string&& archive) = delete;

    [[nodiscard]] const std::vector<ZipEntry>& entries() const { return m_entries; }

    // The first entry stored under exactly `name`, or null.
    [[nodiscard]] const ZipEntry* find(std::string_view name) const;

    // The entry's bytes, after checking its local header, its size and its CRC-32. An entry that
    // says it unpacks to more than `max_bytes` is refused before any of it is unpacked, and
    // unpacking stops as soon as the output runs past the size the entry declares.
    [[nodiscard]] std::expected<std::string, std::string> read(const ZipEntry& entry,
                                                               std::size_t max_bytes) const;

  private:
    ZipReader(std::string_view archive, std::size_t directory_offset, std::vector<ZipEntry> entries)
        : m_archive(archive), m_directory_offset(directory_offset), m_entries(std::move(entries)) {}

    std::string_view m_archive;
    // Entry data ends where the central directory begins.
    std::size_t m_directory_offset;
    std::vector<ZipEntry> m_entries;
};

}  // namespace quillnest
