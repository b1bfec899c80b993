/*
 * Packs integers and strings into one byte string and reads them back. Both directions rest on the
 * unsigned varint: signed numbers are mapped onto it, and lengths and counts are written with it.
 * The bytes carry no type marks, so values must be read in the order and with the kinds they were
 * written. After a failed read the position may stand inside the value that failed.
 */
#include "base/byte_codec.hpp"

#include "base/utf8.hpp"

#include <limits>

namespace quillnest {

namespace {

constexpr unsigned bits_per_digit = 7;
constexpr std::uint8_t digit_mask = 0x7F;
constexpr std::uint8_t more_follows = 0x80;
constexpr unsigned largest_shift = 63;

}  // namespace

void ByteWriter::byte(std::uint8_t value) {
    m_bytes.push_back(static_cast<char>(value));
}

// 300 becomes AC 02: the low seven bits, 0x2C, with the top bit set, then the 2 that is left.
void ByteWriter::unsigned_number(std::uint64_t value) {
    while (value > digit_mask) {
        byte(static_cast<std::uint8_t>((value & digit_mask) | more_follows));
        value >>= bits_per_digit;
    }
    byte(static_cast<std::uint8_t>(value));
}

void ByteWriter::signed_number(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    // 0, -1, 1, -2 become 0, 1, 2, 3, so small negative numbers stay short too.
    unsigned_number((bits << 1U) ^ (value < 0 ? std::numeric_limits<std::uint64_t>::max() : 0));
}

void ByteWriter::text(std::string_view value) {
    bytes(value);
}

void ByteWriter::bytes(std::string_view value) {
    unsigned_number(value.size());
    m_bytes.append(value);
}

Decoded<std::uint8_t> ByteReader::byte() {
    if (at_end()) {
        return std::unexpected("数据不完整");
    }
    return static_cast<std::uint8_t>(m_bytes[m_at++]);
}

// Every number of a snapshot passes here, so its digits are read straight from the bytes rather
// than each through `byte`.
Decoded<std::uint64_t> ByteReader::unsigned_number() {
    std::uint64_t value = 0;
    for (unsigned shift = 0;; shift += bits_per_digit) {
        if (at_end()) {
            return std::unexpected("数据不完整");
        }
        const auto digit = static_cast<std::uint8_t>(m_bytes[m_at++]);
        const std::uint64_t part = digit & digit_mask;
        // The tenth digit may hold only the top bit; anything beyond is no 64-bit number.
        if (shift > largest_shift || (shift == largest_shift && part > 1)) {
            return std::unexpected("数值超出范围");
        }
        value |= part << shift;
        if ((digit & more_follows) == 0) {
            return value;
        }
    }
}

Decoded<std::int64_t> ByteReader::signed_number() {
    const std::uint64_t bits = TRY(unsigned_number());
    const std::uint64_t magnitude = bits >> 1U;
    // 3 has magnitude 1, and ~1 is -2.
    return static_cast<std::int64_t>((bits & 1U) != 0 ? ~magnitude : magnitude);
}

Decoded<std::string_view> ByteReader::text() {
    const std::size_t start = m_at;
    const std::string_view value = TRY(bytes());
    if (const auto problem = utf8_problem(value)) {
        // Back to before the length, so a text refused for its encoding is not consumed.
        m_at = start;
        return std::unexpected("文本无效: " + *problem);
    }
    return value;
}

Decoded<std::string_view> ByteReader::bytes() {
    const std::uint64_t size = TRY(unsigned_number());
    // Compared with the bytes left, because `m_at + size` could wrap for a huge size.
    if (size > m_bytes.size() - m_at) {
        return std::unexpected("数据不完整");
    }
    const std::string_view value = m_bytes.substr(m_at, size);
    m_at += size;
    return value;
}

Decoded<std::size_t> ByteReader::count(std::size_t smallest_item) {
    const std::uint64_t items = TRY(unsigned_number());
    // Dividing avoids the overflow a product could have; `smallest_item` must not be zero.
    if (items > (m_bytes.size() - m_at) / smallest_item) {
        return std::unexpected("数目超出数据长度");
    }
    return static_cast<std::size_t>(items);
}

}  // namespace quillnest
