#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace quillnest {

// How an entry's bytes are kept: as they are, or packed with raw deflate.
enum class ZipMethod : std::uint16_t { Stored = 0, Deflated = 8 };

// An entry's data made ready for an archive: its bytes packed as asked, with the checksum and
// the size of what they unpack to.
struct PackedEntry {
    ZipMethod method = ZipMethod::Stored;
    std::uint32_t crc = 0;
    std::size_t size = 0;
    std::string bytes;
};

// Packs entries apart from the archive they go in, so that several threads, each with a packer
// of its own, can pack the entries of one archive side by side. A packer keeps one deflate
// stream for every entry it packs.
class ZipPacker {
  public:
    ZipPacker();
    ~ZipPacker();
    ZipPacker(const ZipPacker&) = delete;
    ZipPacker& operator=(const ZipPacker&) = delete;
    ZipPacker(ZipPacker&&) noexcept;
    ZipPacker& operator=(ZipPacker&&) noexcept;

    // `bytes` as `method` keeps them; bytes no archive could hold, or a failure of zlib, are
    // refused with a reason.
    std::expected<PackedEntry, std::string> pack(std::string_view bytes, ZipMethod method);

  private:
    friend class ZipWriter;
    class Deflater;

    // Packs `bytes` with raw deflate into `out`, which it empties first.
    std::expected<void, std::string> deflate_into(std::string_view bytes, std::string& out);

    // Made with the first packed entry and used for every one after it.
    std::unique_ptr<Deflater> m_deflater;
};

// Builds a ZIP archive in memory. Every entry carries the one modification time given up front,
// so the same entries always make the same bytes. The archive keeps to the classic 32-bit
// layout: an entry that would need the 64-bit extensions is refused rather than written.
class ZipWriter {
  public:
    // A count of 65,535 is itself read as "look for the 64-bit record", so one fewer is the most.
    static constexpr std::size_t max_entries = 65'534;

    // `modified` is written as its UTC date and time, at the format's two-second resolution,
    // held within the years 1980 to 2107 the format can express.
    explicit ZipWriter(std::chrono::system_clock::time_point modified);

    // Adds `bytes` under `name`, which is taken to be UTF-8 and written as given. An empty,
    // overlong or repeated name, one entry too many, or an archive that would reach 4 GiB is
    // refused with a reason, and leaves what was added before as it was.
    std::expected<void, std::string> add(std::string_view name, std::string_view bytes,
                                         ZipMethod method);
    // The same with the entry packed already, by any packer; the same names and sizes are
    // refused.
    std::expected<void, std::string> add(std::string_view name, const PackedEntry& entry);

    // The whole archive, leaving the writer empty for another one.
    [[nodiscard]] std::string finish();

  private:
    // Why `name` cannot be the next entry's, if it cannot.
    [[nodiscard]] std::expected<void, std::string> check_name(std::string_view name) const;
    // Why an entry of `packed_size` bytes under `name` would not fit, if it would not.
    [[nodiscard]] std::expected<void, std::string> check_room(std::string_view name,
                                                              std::size_t packed_size) const;
    void append(std::string_view name, ZipMethod method, std::uint32_t crc, std::size_t size,
                std::string_view packed);

    std::uint16_t m_dos_time;
    std::uint16_t m_dos_date;
    // Local headers, each followed by its entry's data.
    std::string m_entries;
    std::string m_directory;
    std::set<std::string, std::less<>> m_names;
    ZipPacker m_packer;
    // What the packer last deflated for `add`, its memory kept for the next entry.
    std::string m_packed;
};

}  // namespace quillnest
