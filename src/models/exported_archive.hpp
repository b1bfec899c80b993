#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>

namespace quillnest {

// An archive just written: how many photos went into it, and its size in bytes.
struct ExportedArchive {
    std::int64_t photos = 0;
    std::uint64_t bytes = 0;
};

void to_json(nlohmann::ordered_json& json, const ExportedArchive& archive);

}  // namespace quillnest
