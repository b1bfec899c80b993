#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillnest {

// Another device of the synced diary, as this one has met it in the folder.
struct SyncDevice {
    std::string device_id;
    std::string device_name;
    std::string last_seen_at;
};

// What get_sync answers. `device_id` is empty while the diary does not sync, since a device id
// exists only for a syncing diary.
struct SyncStatus {
    bool enabled = false;
    std::optional<std::string> folder;
    std::string device_id;
    std::string device_name;
    std::optional<std::string> last_sync_at;
    std::int64_t pending_changes = 0;
    std::vector<SyncDevice> devices;
    std::vector<std::string> problems;
};

// What one sync pass did: records sent, records received that changed something here, and
// conflict copies made.
struct SyncCounts {
    std::int64_t sent = 0;
    std::int64_t received = 0;
    std::int64_t conflicts = 0;
};

void to_json(nlohmann::ordered_json& json, const SyncStatus& status);
void to_json(nlohmann::ordered_json& json, const SyncCounts& counts);

}  // namespace quillnest
