#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace quillnest {

// What one backup file is to the person: when it was made, how big it is, how many entries it
// holds (none when the file cannot be read) and why it was made.
struct BackupInfo {
    std::string name;
    std::string created_at;
    std::int64_t size_bytes = 0;
    std::optional<std::int64_t> entries;
    std::string kind;

    friend bool operator==(const BackupInfo&, const BackupInfo&) = default;
};

void to_json(nlohmann::ordered_json& json, const BackupInfo& backup);

}  // namespace quillnest
