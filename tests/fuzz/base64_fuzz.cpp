// Both Base64 forms: whatever decodes encodes back to exactly the same text.
#include "crypto/base64.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto padding : {quillnest::Padding::Required, quillnest::Padding::Forbidden}) {
        const auto decoded = quillnest::base64_decode(text, padding);
        if (decoded && quillnest::base64_encode(decoded->bytes(), padding) != text) {
            std::abort();
        }
    }
    return 0;
}
