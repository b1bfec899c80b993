// The decoder's own work on hostile bytes, in this process so that the sanitizers watch libvips
// as it is used: the same loaders only and the same limits on size, sides and pixels. What it
// keeps must be a photo the app would store.
#include "media/decoded_photo.hpp"
#include "media/decoder/vips_decode.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    if (!quillnest::start_photo_decoding("photo_decode_fuzz")) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto photo = quillnest::decode_photo(input);
    if (!photo) {
        return 0;
    }
    // The parent's reader accepts exactly what the decoder writes.
    if (!quillnest::read_photo_frame(quillnest::frame_photo(*photo))) {
        std::abort();
    }
    return 0;
}
