#pragma once

#include <nlohmann/json.hpp>

namespace quillnest {

// Whether the diary keeps its entries sealed under the data key.
struct EncryptionState {
    bool enabled = false;
};

void to_json(nlohmann::ordered_json& json, const EncryptionState& state);

}  // namespace quillnest
