#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace quillnest {

// A photo just added: its id for the entry's `media:<id>`, and the size in pixels and in bytes
// of the copy the entry shows.
struct AddedPhoto {
    std::string id;
    int width = 0;
    int height = 0;
    std::uint64_t bytes = 0;
};

void to_json(nlohmann::ordered_json& json, const AddedPhoto& photo);

}  // namespace quillnest
