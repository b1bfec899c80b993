/*
 * Converts the sync structs to JSON through to_json overloads, which nlohmann::json finds by the
 * argument's type. ordered_json keeps the members in the order written here.
 */
#include "models/sync_status.hpp"

namespace quillnest {

namespace {

nlohmann::ordered_json text_or_null(const std::optional<std::string>& text) {
    // An absent text becomes an explicit null, so the member itself is still present in the
    // answer.
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

void to_json(nlohmann::ordered_json& json, const SyncStatus& status) {
    // Starting from array() makes an empty device list come out as []; a default-constructed value
    // would be null.
    nlohmann::ordered_json devices = nlohmann::ordered_json::array();
    for (const SyncDevice& device : status.devices) {
        devices.push_back({{"device_id", device.device_id},
                           {"device_name", device.device_name},
                           {"last_seen_at", device.last_seen_at}});
    }
    // `devices` is moved since it is not needed afterwards; the status itself is only read.
    json = nlohmann::ordered_json{{"enabled", status.enabled},
                                  {"folder", text_or_null(status.folder)},
                                  {"device_id", status.device_id},
                                  {"device_name", status.device_name},
                                  {"last_sync_at", text_or_null(status.last_sync_at)},
                                  {"pending_changes", status.pending_changes},
                                  {"devices", std::move(devices)},
                                  {"problems", status.problems}};
}

void to_json(nlohmann::ordered_json& json, const SyncCounts& counts) {
    json = nlohmann::ordered_json{
        {"sent", counts.sent}, {"received", counts.received}, {"conflicts", counts.conflicts}};
}

}  // namespace quillnest
