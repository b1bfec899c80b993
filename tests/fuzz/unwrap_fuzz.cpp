// Unwrapping any stored key text under a fixed key: an error or a 32-byte key, never a crash.
#include "crypto/key_wrap.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view stored(reinterpret_cast<const char*>(data), size);
    quillnest::KeyEncryptionKey kek;
    kek.bytes()[0] = 1;
    (void)quillnest::unwrap_data_key(kek, stored);
    return 0;
}
