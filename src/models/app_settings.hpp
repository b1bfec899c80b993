/*
 * Holds the settings as a plain value compared member by member, with defaults for a newly built
 * one and functions to read and write it as JSON.
 */
#pragma once

#include "models/json_decode.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace quillnest {

struct AppSettings {
    std::int32_t auto_lock_minutes = 5;
    std::string default_mood = "😊";

    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

Decoded<AppSettings> decode_settings(const nlohmann::json& value);
void to_json(nlohmann::ordered_json& json, const AppSettings& settings);

}  // namespace quillnest
