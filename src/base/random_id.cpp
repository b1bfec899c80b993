#include "base/random_id.hpp"

#include "base/random.hpp"

#include <array>

namespace quillnest {

std::string uuid_text(std::array<unsigned char, 16> bytes) {
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0FU) | 0x40U);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3FU) | 0x80U);  // variant 10
    constexpr std::string_view hex = "0123456789abcdef";
    std::string id;
    id.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            id += '-';
        }
        id += hex[bytes[i] >> 4U];
        id += hex[bytes[i] & 0x0FU];
    }
    return id;
}

std::string new_entry_id() {
    std::array<unsigned char, 16> bytes{};
    fill_random(bytes);
    return uuid_text(bytes);
}

}  // namespace quillnest
