#pragma once

#include <span>
#include <string>
#include <string_view>

// Text seen as the bytes OpenSSL, zlib and the hash functions take.
namespace quillnest {

inline std::span<const unsigned char> bytes_of(std::string_view text) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the bytes of a text
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

inline std::span<unsigned char> bytes_of(std::string& text) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): a text's buffer as bytes
    return {reinterpret_cast<unsigned char*>(text.data()), text.size()};
}

}  // namespace quillnest
