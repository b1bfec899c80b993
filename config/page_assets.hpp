#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace quillnest::page {

// One file of the page, Brotli-compressed and compiled into the program.
struct Asset {
    std::string_view path;  // "/index.html", "/assets/index-….js", "/favicon.svg"
    std::string_view content_type;
    std::span<const unsigned char> brotli;
    std::size_t size;  // once decompressed
};

std::optional<Asset> find_asset(std::string_view path);

// The 'sha256-…' source of the page's inline script, computed when the page was built.
std::string_view index_script_hash();

}  // namespace quillnest::page
