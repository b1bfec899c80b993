/*
 * Turns the settings record from JSON into AppSettings and back, with the same two member names
 * both ways. Decoding returns the first error met and applies no limits to the minutes or the mood
 * itself.
 */
#include "models/app_settings.hpp"

#include "base/result.hpp"

namespace quillnest {

Decoded<AppSettings> decode_settings(const nlohmann::json& value) {
    const RecordReader reader = TRY(RecordReader::open(value, "AppSettings"));
    AppSettings settings{
        .auto_lock_minutes = TRY(reader.required_i32("auto_lock_minutes")),
        .default_mood = TRY(reader.required_string("default_mood")),
    };
    // Asked after the reads, so an error returned by a read comes before this one.
    if (auto missing = reader.missing({"auto_lock_minutes", "default_mood"})) {
        return std::unexpected(std::move(*missing));
    }
    return settings;
}

void to_json(nlohmann::ordered_json& json, const AppSettings& settings) {
    json = nlohmann::ordered_json{
        {"auto_lock_minutes", settings.auto_lock_minutes},
        {"default_mood", settings.default_mood},
    };
}

}  // namespace quillnest
