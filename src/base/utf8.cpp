/*
 * Checks, decodes and encodes UTF-8 over raw bytes. The checker walks a text from front to back
 * with two fast paths, eight ASCII bytes at once and the common three-byte leads, and hands the
 * remaining leads to a strict check of one sequence. The decoder works apart from the checker and
 * reports no failure: a broken sequence yields U+FFFD and a step of one byte.
 */
#include "base/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quillnest {

namespace {

// Length of a well-formed sequence starting at `at`, or 0 when the sequence is broken.
std::size_t sequence_length(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(bytes[i]);
    };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out, as they could only start overlong forms of ASCII; like stray
    // continuation bytes and leads above 0xF4, they end in the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong three-byte forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no UTF-16 surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;   // no overlong four-byte forms
        high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The length test stands first so that byte(at + 1) is read only when it exists. The narrowed
    // range applies to the second byte alone.
    if (at + length > bytes.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::optional<std::string> utf8_problem(std::string_view bytes) {
    // The top bit of each of the eight bytes: if none is set, all are ASCII, whatever the
    // machine's byte order.
    constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(bytes[i]);
    };
    std::size_t at = 0;
    while (at < bytes.size()) {
        const unsigned char lead = byte(at);
        if (lead < 0x80) {
            // Runs of ASCII, most of a diary's markup and all of a sealed value, go eight at a
            // time.
            std::uint64_t eight = 0;
            if (at + sizeof eight <= bytes.size()) {
                std::memcpy(&eight, bytes.data() + at, sizeof eight);
                if ((eight & high_bits) == 0) {
                    at += sizeof eight;
                    continue;
                }
            }
            // Fewer than eight bytes are left, or a non-ASCII byte is among them: go on by one and
            // try again.
            ++at;
            continue;
        }
        // Chinese text is mostly three-byte sequences whose second byte may be any continuation
        // byte: those leads skip the range checks.
        if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && at + 3 <= bytes.size() &&
            (byte(at + 1) & 0xC0) == 0x80 && (byte(at + 2) & 0xC0) == 0x80) {
            at += 3;
            continue;
        }
        // Two- and four-byte leads, 0xE0, 0xED and whatever failed the quick test get the full
        // check.
        const std::size_t length = sequence_length(bytes, at);
        if (length == 0) {
            return "invalid utf-8 sequence at byte " + std::to_string(at);
        }
        at += length;
    }
    return std::nullopt;
}

// `place` must be below the text's size, as the lead byte is read without a check.
CodePoint code_point_at(std::string_view text, std::size_t place) {
    constexpr char32_t replacement = 0xFFFD;
    const auto lead = static_cast<unsigned char>(text[place]);
    if (lead < 0x80U) {
        return {.value = lead, .length = 1};
    }
    std::size_t length = 0;
    char32_t value = 0;
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        value = lead & 0x1FU;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        value = lead & 0x0FU;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        value = lead & 0x07U;
    } else {
        return {.value = replacement, .length = 1};
    }
    if (place + length > text.size()) {
        return {.value = replacement, .length = 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[place + i]);
        if ((next & 0xC0U) != 0x80U) {
            return {.value = replacement, .length = 1};
        }
        // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
        value = (value << 6U) | (next & 0x3FU);
    }
    return {.value = value, .length = length};
}

// The bounds follow the payload bits: 11 in two bytes, 16 in three, 21 in four. U+00E9 becomes C3
// A9. The value is not checked, so the caller must pass a real code point.
void append_utf8(std::string& out, char32_t value) {
    if (value < 0x80) {
        out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        out.push_back(static_cast<char>(0xC0U | (value >> 6U)));
        out.push_back(static_cast<char>(0x80U | (value & 0x3FU)));
    } else if (value < 0x10000) {
        out.push_back(static_cast<char>(0xE0U | (value >> 12U)));
        out.push_back(static_cast<char>(0x80U | ((value >> 6U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | (value & 0x3FU)));
    } else {
        out.push_back(static_cast<char>(0xF0U | (value >> 18U)));
        out.push_back(static_cast<char>(0x80U | ((value >> 12U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | ((value >> 6U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | (value & 0x3FU)));
    }
}

}  // namespace quillnest
