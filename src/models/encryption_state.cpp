/*
 * Writes the encryption state as a JSON object with one member.
 */
#include "models/encryption_state.hpp"

namespace quillnest {

void to_json(nlohmann::ordered_json& json, const EncryptionState& state) {
    json = nlohmann::ordered_json{{"enabled", state.enabled}};
}

}  // namespace quillnest
