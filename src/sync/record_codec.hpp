#pragma once

#include "base/byte_codec.hpp"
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

// Whether a record's deletions after the first follow it: never (format 1), always (format 2), or
// unless the bytes end (the local form, which was once written without them).
enum class Deletions : std::uint8_t { First, All, UnlessEnd };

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

// A payload read one record at a time, for a reader that applies each as it comes. The bytes
// must outlive the reader.
class PayloadReader {
  public:
    // Reads what comes before the records.
    static Decoded<PayloadReader> open(std::string_view bytes);

    [[nodiscard]] const std::string& device_name() const { return m_device_name; }
    [[nodiscard]] const std::string& written_at() const { return m_written_at; }
    [[nodiscard]] std::size_t records_left() const { return m_left; }

    Decoded<SyncRecord> next();
    // After the last record: how far the snapshot had applied each device's files, and the
    // check that nothing follows.
    Decoded<std::map<std::string, std::int64_t, std::less<>>> applied();

  private:
    explicit PayloadReader(std::string_view bytes) : m_in(bytes) {}

    ByteReader m_in;
    std::string m_device_name;
    std::string m_written_at;
    std::vector<std::string> m_devices;
    std::size_t m_left = 0;
    // Whether each record lists its deletions after the first, and whether its kind comes
    // before it, by the payload's format.
    Deletions m_deletions = Deletions::All;
    bool m_kinds = false;
};

}  // namespace quillnest
