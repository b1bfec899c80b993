// Archives to import, from anywhere: whatever opens names its photos by well-formed ids, once
// each, none larger than a photo may be, and nothing crashes or unpacks without bound.
#include "archive/diary_archive.hpp"
#include "media/photo_id.hpp"
#include "media/photo_limits.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the fuzzer's bytes
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto opened = quillnest::open_archive(bytes);
    if (!opened) {
        return 0;
    }
    std::set<std::string> ids;
    for (std::size_t index = 0; index < opened->photos.size(); ++index) {
        const quillnest::ArchivePhoto& photo = opened->photos[index];
        if (!quillnest::is_photo_id(photo.id) || !ids.insert(photo.id).second) {
            std::abort();
        }
        const auto bytes = opened->read_photo(index);
        if (bytes && bytes->size() > quillnest::photo_max_input_bytes) {
            std::abort();
        }
    }
    return 0;
}
