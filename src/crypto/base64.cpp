#include "crypto/base64.hpp"

#include <array>
#include <cstdint>

namespace quillnest {

namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t no_symbol = 0xFF;

constexpr std::array<std::uint8_t, 256> decoding_table = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(no_symbol);
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        table.at(static_cast<unsigned char>(alphabet[i])) = static_cast<std::uint8_t>(i);
    }
    return table;
}();

std::string byte_at(std::string_view text, std::size_t offset) {
    return "invalid byte " + std::to_string(static_cast<unsigned char>(text[offset])) +
           " at offset " + std::to_string(offset);
}

}  // namespace

std::string base64_encode(std::span<const unsigned char> bytes, Padding padding) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (bytes[i] << 16U) | (bytes[i + 1] << 8U) | bytes[i + 2];
        for (const unsigned shift : {18U, 12U, 6U, 0U}) {
            text += alphabet[(group >> shift) & 0x3FU];
        }
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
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

Decoded<SecretBytes> base64_decode(std::string_view text, Padding padding) {
    std::size_t symbols = text.size();
    if (padding == Padding::Required) {
        if (text.size() % 4 != 0) {
            return std::unexpected("invalid length " + std::to_string(text.size()) +
                                   ": not a multiple of 4");
        }
        while (symbols > 0 && text.size() - symbols < 2 && text[symbols - 1] == '=') {
            --symbols;
        }
    } else if (text.size() % 4 == 1) {
        return std::unexpected("invalid length " + std::to_string(text.size()) +
                               ": a single symbol cannot end the text");
    }

    SecretBytes bytes(symbols * 3 / 4);
    auto out = bytes.bytes().begin();
    std::uint32_t group = 0;
    for (std::size_t offset = 0; offset < symbols; ++offset) {
        const std::uint8_t value = decoding_table.at(static_cast<unsigned char>(text[offset]));
        if (value == no_symbol) {
            return std::unexpected(text[offset] == '='
                                       ? "invalid padding at offset " + std::to_string(offset)
                                       : byte_at(text, offset));
        }
        group = (group << 6U) | value;
        if (offset % 4 == 3) {
            *out++ = static_cast<unsigned char>(group >> 16U);
            *out++ = static_cast<unsigned char>(group >> 8U);
            *out++ = static_cast<unsigned char>(group);
            group = 0;
        }
    }
    const std::size_t tail = symbols % 4;
    if (tail == 2 || tail == 3) {
        // The bits of the last symbol that carry no data must be zero in canonical text.
        const unsigned unused_bits = tail == 2 ? 4U : 2U;
        if ((group & ((1U << unused_bits) - 1U)) != 0) {
            return std::unexpected("invalid last symbol " +
                                   std::to_string(static_cast<unsigned char>(text[symbols - 1])) +
                                   " at offset " + std::to_string(symbols - 1) +
                                   ": unused bits are not zero");
        }
        group >>= unused_bits;
        if (tail == 3) {
            *out++ = static_cast<unsigned char>(group >> 8U);
        }
        *out++ = static_cast<unsigned char>(group);
    }
    return bytes;
}

}  // namespace quillnest
