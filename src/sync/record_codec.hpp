#pragma once

#include "models/json_decode.hpp"
#include "sync/sync_record.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// One record with the device ids of its stamps, without the text of its fields (the local store
// keeps that in the diary's own table, in its own stored form): the form kept per entry.
std::string encode_record_state(const SyncRecord& record);
Decoded<SyncRecord> decode_record_state(std::string_view bytes);

// What a change file or a snapshot holds once opened.
struct SyncPayload {
    std::string device_name;
    std::string written_at;
    std::vector<SyncRecord> records;
    // A snapshot's: for each device, the last of its files whose changes the snapshot holds.
    std::map<std::string, std::int64_t, std::less<>> applied;
};

std::string encode_payload(const SyncPayload& payload);
Decoded<SyncPayload> decode_payload(std::string_view bytes);

}  // namespace quillnest
