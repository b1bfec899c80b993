// Reading any opened change file or snapshot: a payload whose records merge cleanly into each
// other, or a reason, never a crash.
#include "sync/record_codec.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto payload = quillnest::decode_payload(text);
    if (!payload || payload->records.empty()) {
        return 0;
    }
    quillnest::SyncRecord merged = payload->records.front();
    for (const quillnest::SyncRecord& record : payload->records) {
        (void)quillnest::merge_record(merged, record);
    }
    (void)merged.visible();
    (void)quillnest::decode_record_state(quillnest::encode_record_state(merged));
    (void)quillnest::encode_payload(*payload);
    return 0;
}
