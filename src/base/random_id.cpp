/*
 * Turns random bytes into lower-case hexadecimal text, either plain or laid out as a UUID; the
 * layout is kept apart from the random source, so the same bytes give the same text.
 */
#include "base/random_id.hpp"

#include "base/hex.hpp"
#include "base/random.hpp"

#include <span>
#include <vector>

namespace quillnest {

std::string uuid_text(std::array<unsigned char, 16> bytes) {
    // Only the top bits are replaced: 0xFF in byte 6 becomes 0x4F, and in byte 8 it becomes 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0FU) | 0x40U);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3FU) | 0x80U);  // variant 10
    const std::span all(bytes);
    std::string id;
    id.reserve(36);
    append_hex(id, all.subspan(0, 4));
    for (const std::size_t group : {4, 6, 8}) {
        id += '-';
        append_hex(id, all.subspan(group, 2));
    }
    id += '-';
    append_hex(id, all.subspan(10));
    return id;
}

std::string random_uuid() {
    std::array<unsigned char, 16> bytes{};
    fill_random(bytes);
    return uuid_text(bytes);
}

std::string random_hex(std::size_t byte_count) {
    std::vector<unsigned char> bytes(byte_count);
    fill_random(bytes);
    std::string text;
    text.reserve(2 * byte_count);
    append_hex(text, bytes);
    return text;
}

}  // namespace quillnest
