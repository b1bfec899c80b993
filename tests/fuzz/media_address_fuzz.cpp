// The page's photo addresses: whatever is served names exactly one photo id, and writing the
// request back gives the address it was read from.
#include "media/media_address.hpp"
#include "media/photo_id.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view address(reinterpret_cast<const char*>(data), size);
    const auto request = quillnest::parse_media_address(address);
    if (!request) {
        return 0;
    }
    const std::string written =
        "/media/" + request->id +
        (request->variant == quillnest::PhotoVariant::Thumbnail ? "?thumb" : "");
    if (!quillnest::is_photo_id(request->id) || written != address) {
        std::abort();
    }
    return 0;
}
