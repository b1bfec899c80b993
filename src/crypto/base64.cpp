/*
 * Converts bytes to Base64 text and back, accepting a single spelling for each byte string.
 * Decoding has two steps: the length check yields the output size, then the symbols are looked up
 * in a table and packed into a buffer of that size. The second step neither repeats the length
 * check nor tests the room in the buffer, so the first must have succeeded on the same text and
 * padding.
 */
#include "crypto/base64.hpp"

#include "base/result.hpp"

#include <array>
#include <cstdint>

namespace quillnest {

namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t no_symbol = 0xFF;

// Built at compile time and indexed by any byte value: 'A' gives 0, '/' gives 63, and "=" gives
// the marker like every other byte outside the alphabet.
constexpr std::array<std::uint8_t, 256> decoding_table = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(no_symbol);
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        table.at(static_cast<unsigned char>(alphabet[i])) = static_cast<std::uint8_t>(i);
    }
    return table;
}();

// Why the group of symbols from `offset` does not decode: the first symbol in it that is not one.
std::string invalid_symbol(std::string_view text, std::size_t offset) {
    // The loop has no bound of its own: call this only when a bad symbol is known to lie at or
    // after `offset`.
    while (decoding_table[static_cast<unsigned char>(text[offset])] != no_symbol) {
        ++offset;
    }
    if (text[offset] == '=') {
        return "invalid padding at offset " + std::to_string(offset);
    }
    return "invalid byte " + std::to_string(static_cast<unsigned char>(text[offset])) +
           " at offset " + std::to_string(offset);
}

// The symbols that carry data: with padding required, up to two "=" at the end are not.
std::size_t symbol_count(std::string_view text, Padding padding) {
    std::size_t symbols = text.size();
    if (padding == Padding::Required) {
        // Stops after two "=", so "QQ==" has 2 symbols and "QUI=" has 3. For "A===" the answer is
        // also 2, which leaves the "=" at offset 1 to be refused as invalid padding.
        while (symbols > 0 && text.size() - symbols < 2 && text[symbols - 1] == '=') {
            --symbols;
        }
    }
    return symbols;
}

}  // namespace

std::string base64_encode(std::span<const unsigned char> bytes, Padding padding) {
    std::string text;
    // Exact for padded text, at most two characters too many for unpadded.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes make four six-bit values, highest first: 1, 2, 3 form 0x010203, which splits
        // into 0, 16, 8, 3 and gives "AQID".
        const std::uint32_t group = (bytes[i] << 16U) | (bytes[i + 1] << 8U) | bytes[i + 2];
        for (const unsigned shift : {18U, 12U, 6U, 0U}) {
            text += alphabet[(group >> shift) & 0x3FU];
        }
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero, which leaves the unused bits of the last symbol zero, as
        // decoding demands. The single byte 0x41 gives the values 16 and 16, so "QQ", then "==" if
        // padded.
        const std::uint32_t group =
            (bytes[i] << 16U) | (rest == 2 ? static_cast<std::uint32_t>(bytes[i + 1] << 8U) : 0U);
        text += alphabet[(group >> 18U) & 0x3FU];
        text += alphabet[(group >> 12U) & 0x3FU];
        if (rest == 2) {
            text += alphabet[(group >> 6U) & 0x3FU];
        }
        if (padding == Padding::Required) {
            text.append(3 - rest, '=');
        }
    }
    return text;
}

Decoded<std::size_t> base64_decoded_size(std::string_view text, Padding padding) {
    if (padding == Padding::Required) {
        if (text.size() % 4 != 0) {
            return std::unexpected("invalid length " + std::to_string(text.size()) +
                                   ": not a multiple of 4");
        }
    } else if (text.size() % 4 == 1) {
        // One leftover symbol carries six bits, too few for a byte.
        return std::unexpected("invalid length " + std::to_string(text.size()) +
                               ": a single symbol cannot end the text");
    }
    // Rounding down drops the unused bits: 6 symbols give 18 / 4 = 4 bytes, three from the whole
    // group and one from the two symbols left.
    return symbol_count(text, padding) * 3 / 4;
}

Decoded<void> base64_decode_into(std::string_view text, Padding padding,
                                 std::span<unsigned char> out) {
    const std::size_t symbols = symbol_count(text, padding);
    const std::size_t whole = symbols / 4 * 4;
    auto next = out.begin();
    for (std::size_t offset = 0; offset < whole; offset += 4) {
        const std::uint8_t a = decoding_table[static_cast<unsigned char>(text[offset])];
        const std::uint8_t b = decoding_table[static_cast<unsigned char>(text[offset + 1])];
        const std::uint8_t c = decoding_table[static_cast<unsigned char>(text[offset + 2])];
        const std::uint8_t d = decoding_table[static_cast<unsigned char>(text[offset + 3])];
        // Every symbol's value fits in six bits, the marker of a byte outside the alphabet does
        // not: one test covers the four.
        if (((a | b | c | d) & 0xC0U) != 0) {
            // Groups before this one are already in `out`, so after a failure its contents are
            // partial.
            return std::unexpected(invalid_symbol(text, offset));
        }
        const std::uint32_t group =
            (std::uint32_t{a} << 18U) | (std::uint32_t{b} << 12U) | (std::uint32_t{c} << 6U) | d;
        *next++ = static_cast<unsigned char>(group >> 16U);
        *next++ = static_cast<unsigned char>(group >> 8U);
        *next++ = static_cast<unsigned char>(group);
    }
    // Is 0, 2 or 3 once the length check has passed; the code below relies on it never being 1.
    const std::size_t tail = symbols - whole;
    if (tail == 0) {
        return {};
    }
    std::uint32_t group = 0;
    for (std::size_t offset = whole; offset < symbols; ++offset) {
        const std::uint8_t value = decoding_table[static_cast<unsigned char>(text[offset])];
        if (value == no_symbol) {
            return std::unexpected(invalid_symbol(text, offset));
        }
        group = (group << 6U) | value;
    }
    // The bits of the last symbol that carry no data must be zero in canonical text.
    const unsigned unused_bits = tail == 2 ? 4U : 2U;
    // "QQ" gives 0x410, whose low four bits are zero, and the shift leaves 0x41. "QR" gives 0x411
    // and is refused, since it would otherwise decode to the same byte.
    if ((group & ((1U << unused_bits) - 1U)) != 0) {
        return std::unexpected(
            "invalid last symbol " + std::to_string(static_cast<unsigned char>(text[symbols - 1])) +
            " at offset " + std::to_string(symbols - 1) + ": unused bits are not zero");
    }
    group >>= unused_bits;
    // Three symbols hold 18 bits, 16 after the shift, so the high byte goes out first; two symbols
    // hold just the one byte written last.
    if (tail == 3) {
        *next++ = static_cast<unsigned char>(group >> 8U);
    }
    *next = static_cast<unsigned char>(group);
    return {};
}

Decoded<SecretBytes> base64_decode(std::string_view text, Padding padding) {
    const std::size_t size = TRY(base64_decoded_size(text, padding));
    SecretBytes bytes(size);
    TRY(base64_decode_into(text, padding, bytes.bytes()));
    return bytes;
}

}  // namespace quillnest
