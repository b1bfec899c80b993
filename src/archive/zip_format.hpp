#pragma once

#include "crypto/byte_view.hpp"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

// The parts of the ZIP format both the writer and the reader lean on.
namespace quillnest::zip_format {

constexpr std::uint32_t local_signature = 0x04034b50;
constexpr std::uint32_t central_signature = 0x02014b50;
constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::size_t local_header_size = 30;
constexpr std::size_t central_header_size = 46;
constexpr std::size_t end_record_size = 22;
// zlib's raw deflate: no header or trailer of its own, the largest window.
constexpr int raw_deflate_window = -15;

inline std::uint32_t crc_of(std::string_view bytes) {
    return static_cast<std::uint32_t>(crc32_z(0, bytes_of(bytes).data(), bytes.size()));
}

}  // namespace quillnest::zip_format
