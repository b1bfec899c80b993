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
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    ZipWriter(ZipWriter&&) noexcept;
    ZipWriter& operator=(ZipWriter&&) noexcept;

    // Adds `bytes` under `name`, which is taken to be UTF-8 and written as given. An empty,
    // overlong or repeated name, one entry too many, or an archive that would reach 4 GiB is
    // refused with a reason, and leaves what was added before as it was.
    std::expected<void, std::string> add(std::string_view name, std::string_view bytes,
                                         ZipMethod method);

    // The whole archive, leaving the writer empty for another one.
    [[nodiscard]] std::string finish();

  private:
    class Deflater;

    std::uint16_t m_dos_time;
    std::uint16_t m_dos_date;
    // Local headers, each followed by its entry's data.
    std::string m_entries;
    std::string m_directory;
    std::set<std::string, std::less<>> m_names;
    // Made with the first packed entry and used for every one after it.
    std::unique_ptr<Deflater> m_deflater;
};

}  // namespace quillnest
