#include "archive/zip_reader.hpp"

#include "archive/zip_format.hpp"

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace quillnest {

namespace {

using namespace zip_format;

constexpr std::size_t max_comment_size = 65'535;

constexpr std::uint16_t encrypted = 1U << 0U;
constexpr std::uint16_t stored = 0;
constexpr std::uint16_t deflated = 8;
// A field holding its largest value says the real one is in a 64-bit record.
constexpr std::uint16_t count_marker = 0xFFFF;
constexpr std::uint32_t size_marker = 0xFFFF'FFFF;

constexpr const char* not_zip = "不是 ZIP 文件";
constexpr const char* damaged = "ZIP 文件已损坏";
constexpr const char* zip64 = "不支持 ZIP64 格式";

std::unexpected<std::string> failed(const char* reason) {
    return std::unexpected(std::string(reason));
}

// Takes `size` bytes off the front of `bytes`, or nothing when fewer are left. Moving through
// the input this way leaves no offset sums that could overflow.
std::optional<std::string_view> take(std::string_view& bytes, std::size_t size) {
    if (size > bytes.size()) {
        return std::nullopt;
    }
    const std::string_view front = bytes.substr(0, size);
    bytes.remove_prefix(size);
    return front;
}

// Little-endian numbers from a record already known to be long enough.
std::uint16_t get16(std::string_view record, std::size_t at) {
    const auto low = static_cast<unsigned char>(record[at]);
    const auto high = static_cast<unsigned char>(record[at + 1]);
    return static_cast<std::uint16_t>(low | (high << 8U));
}

std::uint32_t get32(std::string_view record, std::size_t at) {
    return get16(record, at) | (static_cast<std::uint32_t>(get16(record, at + 2)) << 16U);
}

// The end record's offset. Its comment must run exactly to the end of the input, which keeps a
// signature that happens to sit inside the comment from being taken for the record.
std::optional<std::size_t> find_end_record(std::string_view archive) {
    if (archive.size() < end_record_size) {
        return std::nullopt;
    }
    const std::size_t last = archive.size() - end_record_size;
    const std::size_t first = last > max_comment_size ? last - max_comment_size : 0;
    for (std::size_t at = last;; --at) {
        if (get32(archive, at) == end_signature && get16(archive, at + 20) == last - at) {
            return at;
        }
        if (at == first) {
            return std::nullopt;
        }
    }
}

std::expected<std::vector<ZipEntry>, std::string> read_directory(std::string_view directory,
                                                                 std::size_t count) {
    std::vector<ZipEntry> entries;
    entries.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const auto header = take(directory, central_header_size);
        if (!header || get32(*header, 0) != central_signature) {
            return failed(damaged);
        }
        const auto name = take(directory, get16(*header, 28));
        const std::size_t extra_and_comment =
            std::size_t{get16(*header, 30)} + std::size_t{get16(*header, 32)};
        if (!name || !take(directory, extra_and_comment)) {
            return failed(damaged);
        }
        entries.push_back({.name = std::string(*name),
                           .method = get16(*header, 10),
                           .flags = get16(*header, 8),
                           .crc32 = get32(*header, 16),
                           .compressed_size = get32(*header, 20),
                           .uncompressed_size = get32(*header, 24),
                           .local_header_offset = get32(*header, 42)});
    }
    return entries;
}

// Where the entry's packed bytes lie within `area`, after its local header.
std::expected<std::string_view, std::string> packed_bytes(std::string_view area,
                                                          const ZipEntry& entry) {
    if (!take(area, entry.local_header_offset)) {
        return failed(damaged);
    }
    const auto header = take(area, local_header_size);
    if (!header || get32(*header, 0) != local_signature) {
        return failed(damaged);
    }
    const std::uint16_t flags = get16(*header, 6);
    const std::uint16_t method = get16(*header, 8);
    const std::uint16_t name_size = get16(*header, 26);
    const std::uint16_t extra_size = get16(*header, 28);
    // A local header that disagrees with the directory would let two readers see two different
    // archives in the same bytes.
    const auto name = take(area, name_size);
    if (!name || *name != entry.name || (flags & encrypted) != 0 || method != entry.method) {
        return failed(damaged);
    }
    const auto packed = take(area, extra_size) ? take(area, entry.compressed_size) : std::nullopt;
    if (!packed) {
        return failed(damaged);
    }
    return *packed;
}

struct InflateStream {
    z_stream stream{};
    bool ready = false;

    InflateStream() { ready = inflateInit2(&stream, raw_deflate_window) == Z_OK; }
    ~InflateStream() {
        if (ready) {
            inflateEnd(&stream);
        }
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    // zlib's stream points into itself: it stays where it was made.
    InflateStream(InflateStream&&) = delete;
    InflateStream& operator=(InflateStream&&) = delete;
};

// Both sizes come from 32-bit fields below the marker, so each fits zlib's unsigned int counts
// and one call can do the whole entry.
std::expected<std::string, std::string> inflate_raw(std::string_view packed, std::uint32_t size) {
    InflateStream inflater;
    if (!inflater.ready) {
        return failed("解压失败");
    }
    // Room for the declared size only: a stream that runs on stops there, unfinished, so no
    // more of it is ever unpacked.
    std::string bytes(size, '\0');
    z_stream& stream = inflater.stream;
    stream.next_in = reinterpret_cast<const Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_out = static_cast<uInt>(bytes.size());
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END || stream.total_out != size) {
        return failed(damaged);
    }
    return bytes;
}

}  // namespace

std::expected<ZipReader, std::string> ZipReader::open(std::string_view archive) {
    const std::optional<std::size_t> end = find_end_record(archive);
    if (!end) {
        return failed(not_zip);
    }
    const std::string_view record = archive.substr(*end, end_record_size);
    const std::uint16_t disk = get16(record, 4);
    const std::uint16_t directory_disk = get16(record, 6);
    const std::uint16_t count_here = get16(record, 8);
    const std::uint16_t count = get16(record, 10);
    const std::uint32_t directory_size = get32(record, 12);
    const std::uint32_t directory_offset = get32(record, 16);

    if (count_here == count_marker || count == count_marker || directory_size == size_marker ||
        directory_offset == size_marker) {
        return failed(zip64);
    }
    if (disk != 0 || directory_disk != 0 || count_here != count) {
        return failed("不支持分卷的 ZIP 文件");
    }
    // The directory must lie wholly before the end record.
    std::string_view before_end = archive.substr(0, *end);
    if (!take(before_end, directory_offset)) {
        return failed(damaged);
    }
    const auto directory = take(before_end, directory_size);
    if (!directory || count > directory->size() / central_header_size) {
        return failed(damaged);
    }
    auto entries = read_directory(*directory, count);
    if (!entries) {
        return std::unexpected(std::move(entries.error()));
    }
    return ZipReader(archive, directory_offset, std::move(*entries));
}

const ZipEntry* ZipReader::find(std::string_view name) const {
    const auto found = std::ranges::find(m_entries, name, &ZipEntry::name);
    return found == m_entries.end() ? nullptr : &*found;
}

std::expected<std::string, std::string> ZipReader::read(const ZipEntry& entry,
                                                        std::size_t max_bytes) const {
    if ((entry.flags & encrypted) != 0) {
        return failed("不支持加密的文件");
    }
    if (entry.compressed_size == size_marker || entry.uncompressed_size == size_marker ||
        entry.local_header_offset == size_marker) {
        return failed(zip64);
    }
    if (entry.method != stored && entry.method != deflated) {
        return failed("不支持的压缩方式");
    }
    if (entry.uncompressed_size > max_bytes) {
        return failed("文件过大");
    }

    // Entry data may not run into the central directory.
    const auto packed = packed_bytes(m_archive.substr(0, m_directory_offset), entry);
    if (!packed) {
        return std::unexpected(packed.error());
    }

    std::expected<std::string, std::string> bytes;
    if (entry.method == stored) {
        if (entry.compressed_size != entry.uncompressed_size) {
            return failed(damaged);
        }
        bytes = std::string(*packed);
    } else {
        bytes = inflate_raw(*packed, entry.uncompressed_size);
    }
    if (bytes && crc_of(*bytes) != entry.crc32) {
        return failed("校验失败");
    }
    return bytes;
}

}  // namespace quillnest
