#pragma once

#include "errors/result.hpp"
#include "models/json_decode.hpp"
#include "sync/sync_record.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quillnest {

// Whether the text of the six fields is written out, or only whether each still has one (the
// local store keeps the text in the diary's own table, in its own stored form).
enum class FieldText { Written, PresenceOnly };

// Device ids written once per document and named by their place in it, since every stamp
// carries one.
class DeviceTable {
  public:
    DeviceTable() = default;
    explicit DeviceTable(std::vector<std::string> ids) : m_ids(std::move(ids)) {}

    [[nodiscard]] std::size_t index(const std::string& device);
    [[nodiscard]] const std::vector<std::string>& ids() const { return m_ids; }

  private:
    std::vector<std::string> m_ids;
    std::map<std::string, std::size_t, std::less<>> m_places;
};

nlohmann::json encode_record(const SyncRecord& record, DeviceTable& devices, FieldText text);
Decoded<SyncRecord> decode_record(const nlohmann::json& value, const DeviceTable& devices,
                                  FieldText text);

// One record with its own device table: the form the local store keeps per entry.
std::string encode_record_state(const SyncRecord& record);
Decoded<SyncRecord> decode_record_state(std::string_view text);

// What a change file or a snapshot holds once opened.
struct SyncPayload {
    std::string device_name;
    std::string written_at;
    std::vector<SyncRecord> records;
    // A snapshot's: for each device, the last of its files whose changes the snapshot holds.
    std::map<std::string, std::int64_t, std::less<>> applied;
};

std::string encode_payload(const SyncPayload& payload);
Decoded<SyncPayload> decode_payload(std::string_view text);

}  // namespace quillnest
