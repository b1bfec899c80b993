#include "archive/zip_writer.hpp"

#include "archive/zip_format.hpp"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace quillnest {

namespace {

using namespace zip_format;

// 2.0 is the first version with deflate; the upper byte 0 says MS-DOS attributes, which leaves
// file modes to the extracting side.
constexpr std::uint16_t version = 20;
constexpr std::uint16_t utf8_names = 1U << 11U;
// A name beyond ASCII is written as made on Unix, with the mode of a file only its owner reads and
// writes: Info-ZIP's unzip turns the names of an archive made on MS-DOS from the old PC code page
// whatever the UTF-8 flag says, so such a name would come out garbled there.
constexpr std::uint16_t made_on_unix = (3U << 8U) | version;
constexpr std::uint32_t private_file_mode = 0100600U << 16U;

bool is_ascii(std::string_view name) {
    return std::ranges::all_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
constexpr int deflate_level = 6;
constexpr int deflate_memory_level = 8;

// 0xFFFFFFFF in any size or offset field means "see the 64-bit record"; an archive shorter than
// that keeps every such field below it.
constexpr std::size_t max_archive_size = 0xFFFF'FFFE;
constexpr std::size_t max_name_size = std::numeric_limits<std::uint16_t>::max();
// zlib counts in unsigned int; feeding it in pieces keeps large inputs within that.
constexpr std::size_t zlib_piece = std::size_t{1} << 20U;

struct DosStamp {
    std::uint16_t time;
    std::uint16_t date;
};

// The hour sits above 6 bits of minute and 5 bits of half seconds, so an odd second is rounded
// down: 13:45:30 gives 26624 + 1440 + 15 = 28079.
constexpr std::uint16_t dos_time(unsigned hour, unsigned minute, unsigned second) {
    return static_cast<std::uint16_t>((hour << 11U) | (minute << 5U) | (second / 2U));
}

// Years count from 1980, above 4 bits of month and 5 of day: 15 March 2024 gives 44 * 512 + 3 * 32
// + 15 = 22639. An earlier year would wrap around, so the caller clamps first.
constexpr std::uint16_t dos_date(int year, unsigned month, unsigned day) {
    return static_cast<std::uint16_t>((static_cast<unsigned>(year - 1980) << 9U) | (month << 5U) |
                                      day);
}

DosStamp dos_stamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto second = floor<seconds>(when);
    const auto day = floor<days>(second);
    const year_month_day date{day};
    const int year = static_cast<int>(date.year());
    if (year < 1980) {
        return {.time = 0, .date = dos_date(1980, 1, 1)};
    }
    // The year has 7 bits, and 1980 + 127 is 2107; anything later is pinned to the last stamp that
    // can be written.
    if (year > 2107) {
        return {.time = dos_time(23, 59, 58), .date = dos_date(2107, 12, 31)};
    }
    const hh_mm_ss clock{second - day};
    return {.time = dos_time(static_cast<unsigned>(clock.hours().count()),
                             static_cast<unsigned>(clock.minutes().count()),
                             static_cast<unsigned>(clock.seconds().count())),
            .date = dos_date(year, static_cast<unsigned>(date.month()),
                             static_cast<unsigned>(date.day()))};
}

void put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFFU));
    out.push_back(static_cast<char>(value >> 8U));
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value & 0xFFFFU));
    put16(out, static_cast<std::uint16_t>(value >> 16U));
}

}  // namespace

// One raw deflate stream for every entry of an archive: setting zlib's state up costs a few
// hundred kilobytes of memory and clearing them, more than packing a short note does.
class ZipPacker::Deflater {
  public:
    Deflater() {
        m_ready = deflateInit2(&m_stream, deflate_level, Z_DEFLATED, raw_deflate_window,
                               deflate_memory_level, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (m_ready) {
            deflateEnd(&m_stream);
        }
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    // zlib's stream points into itself: it stays where it was made.
    Deflater(Deflater&&) = delete;
    Deflater& operator=(Deflater&&) = delete;

    std::expected<void, std::string> pack(std::string_view bytes, std::string& out) {
        out.clear();
        if (!m_ready || deflateReset(&m_stream) != Z_OK) {
            return std::unexpected("压缩失败");
        }
        std::size_t fed = 0;
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            if (m_stream.avail_in == 0 && fed < bytes.size()) {
                const std::size_t piece = std::min(zlib_piece, bytes.size() - fed);
                m_stream.next_in = reinterpret_cast<const Bytef*>(bytes.data() + fed);
                m_stream.avail_in = static_cast<uInt>(piece);
                fed += piece;
            }
            // Room for what zlib says the rest can take, so that a short entry is packed in one
            // call without first clearing far more output than it needs.
            const std::size_t left = bytes.size() - fed + m_stream.avail_in;
            const std::size_t room = std::min<std::size_t>(
                zlib_piece, deflateBound(&m_stream, static_cast<uLong>(left)));
            const std::size_t used = out.size();
            out.resize(used + room);
            m_stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
            m_stream.avail_out = static_cast<uInt>(room);
            status = deflate(&m_stream, fed == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
            out.resize(out.size() - m_stream.avail_out);
            if (status != Z_OK && status != Z_STREAM_END) {
                return std::unexpected("压缩失败");
            }
        }
        return {};
    }

  private:
    z_stream m_stream{};
    bool m_ready = false;
};

namespace {

// What the local and the central header share, from "version needed" to the name's length.
void put_entry_fields(std::string& out, DosStamp stamp, ZipMethod method, std::uint32_t crc,
                      std::size_t packed_size, std::size_t size, std::size_t name_size) {
    // These nine fields take 24 bytes and sit inside both the 30-byte local and the 46-byte
    // central header, so a change in their order or width shifts both.
    put16(out, version);
    put16(out, utf8_names);
    put16(out, static_cast<std::uint16_t>(method));
    put16(out, stamp.time);
    put16(out, stamp.date);
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(packed_size));
    put32(out, static_cast<std::uint32_t>(size));
    put16(out, static_cast<std::uint16_t>(name_size));
}

}  // namespace

ZipPacker::ZipPacker() = default;
ZipPacker::~ZipPacker() = default;
ZipPacker::ZipPacker(ZipPacker&&) noexcept = default;
ZipPacker& ZipPacker::operator=(ZipPacker&&) noexcept = default;

std::expected<void, std::string> ZipPacker::deflate_into(std::string_view bytes, std::string& out) {
    // Checked before packing, so a hopeless entry costs no time.
    if (bytes.size() > max_archive_size) {
        return std::unexpected("文件过大");
    }
    if (!m_deflater) {
        m_deflater = std::make_unique<Deflater>();
    }
    return m_deflater->pack(bytes, out);
}

std::expected<PackedEntry, std::string> ZipPacker::pack(std::string_view bytes, ZipMethod method) {
    PackedEntry entry{.method = method, .crc = 0, .size = bytes.size(), .bytes = {}};
    if (method == ZipMethod::Deflated) {
        if (auto packed = deflate_into(bytes, entry.bytes); !packed) {
            return std::unexpected(std::move(packed.error()));
        }
    } else if (bytes.size() > max_archive_size) {
        return std::unexpected("文件过大");
    } else {
        entry.bytes = bytes;
    }
    entry.crc = crc_of(bytes);
    return entry;
}

ZipWriter::ZipWriter(std::chrono::system_clock::time_point modified) {
    const DosStamp stamp = dos_stamp(modified);
    m_dos_time = stamp.time;
    m_dos_date = stamp.date;
}

std::expected<void, std::string> ZipWriter::check_name(std::string_view name) const {
    if (name.empty() || name.size() > max_name_size) {
        return std::unexpected("文件名无效");
    }
    if (m_names.contains(name)) {
        return std::unexpected("文件名重复");
    }
    if (m_names.size() >= max_entries) {
        return std::unexpected("文件过多");
    }
    return {};
}

std::expected<void, std::string> ZipWriter::add(std::string_view name, std::string_view bytes,
                                                ZipMethod method) {
    if (auto fits = check_name(name); !fits) {
        return fits;
    }
    if (bytes.size() > max_archive_size) {
        return std::unexpected("文件过大");
    }
    std::string_view packed = bytes;
    if (method == ZipMethod::Deflated) {
        if (auto deflated = m_packer.deflate_into(bytes, m_packed); !deflated) {
            return deflated;
        }
        packed = m_packed;
    }
    // Before the checksum, which would read the bytes of an entry there is no room for.
    if (auto fits = check_room(name, packed.size()); !fits) {
        return fits;
    }
    append(name, method, crc_of(bytes), bytes.size(), packed);
    return {};
}

std::expected<void, std::string> ZipWriter::add(std::string_view name, const PackedEntry& entry) {
    if (auto fits = check_name(name); !fits) {
        return fits;
    }
    if (entry.size > max_archive_size) {
        return std::unexpected("文件过大");
    }
    if (auto fits = check_room(name, entry.bytes.size()); !fits) {
        return fits;
    }
    append(name, entry.method, entry.crc, entry.size, entry.bytes);
    return {};
}

std::expected<void, std::string> ZipWriter::check_room(std::string_view name,
                                                       std::size_t packed_size) const {
    // Sizes are at most 4 GiB each, so the sum cannot overflow a 64-bit size_t.
    const std::size_t grown = m_entries.size() + local_header_size + name.size() + packed_size +
                              m_directory.size() + central_header_size + name.size() +
                              end_record_size;
    if (grown > max_archive_size) {
        return std::unexpected("压缩包过大");
    }
    return {};
}

void ZipWriter::append(std::string_view name, ZipMethod method, std::uint32_t crc, std::size_t size,
                       std::string_view packed) {
    const DosStamp stamp{.time = m_dos_time, .date = m_dos_date};
    const auto offset = static_cast<std::uint32_t>(m_entries.size());

    put32(m_entries, local_signature);
    put_entry_fields(m_entries, stamp, method, crc, packed.size(), size, name.size());
    put16(m_entries, 0);  // extra field length
    m_entries.append(name);
    m_entries.append(packed);

    put32(m_directory, central_signature);
    const bool ascii = is_ascii(name);
    put16(m_directory, ascii ? version : made_on_unix);  // made by
    put_entry_fields(m_directory, stamp, method, crc, packed.size(), size, name.size());
    put16(m_directory, 0);                              // extra field length
    put16(m_directory, 0);                              // comment length
    put16(m_directory, 0);                              // disk number
    put16(m_directory, 0);                              // internal attributes
    put32(m_directory, ascii ? 0 : private_file_mode);  // external attributes
    put32(m_directory, offset);
    m_directory.append(name);

    m_names.emplace(name);
}

std::string ZipWriter::finish() {
    // These are read before m_entries is moved from; max_entries keeps the count within 16 bits.
    const auto count = static_cast<std::uint16_t>(m_names.size());
    const auto directory_offset = static_cast<std::uint32_t>(m_entries.size());
    const auto directory_size = static_cast<std::uint32_t>(m_directory.size());

    std::string archive = std::move(m_entries);
    archive.append(m_directory);
    put32(archive, end_signature);
    put16(archive, 0);  // this disk
    put16(archive, 0);  // disk where the directory starts
    put16(archive, count);
    put16(archive, count);
    put32(archive, directory_size);
    put32(archive, directory_offset);
    put16(archive, 0);  // comment length

    // A moved-from string has no guaranteed content, so it is cleared explicitly. The time stamp
    // is kept for the next archive.
    m_entries.clear();
    m_directory.clear();
    m_names.clear();
    return archive;
}

}  // namespace quillnest
