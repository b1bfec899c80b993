// Reading any diary.json: a record or a reason, never a crash.
#include "sync/sync_folder.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto file = quillnest::decode_diary_file(text)) {
        (void)quillnest::decode_diary_file(quillnest::encode_diary_file(*file));
    }
    return 0;
}
