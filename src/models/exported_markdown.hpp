#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>

namespace quillnest {

// A Markdown export just written: how many entries and photos went into it, and its size in
// bytes.
struct ExportedMarkdown {
    std::int64_t entries = 0;
    std::int64_t photos = 0;
    std::uint64_t bytes = 0;
};

void to_json(nlohmann::ordered_json& json, const ExportedMarkdown& exported);

}  // namespace quillnest
