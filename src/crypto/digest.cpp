#include "crypto/digest.hpp"

#include "base/fatal.hpp"

#include <openssl/evp.h>

namespace quillnest {

std::array<unsigned char, 32> sha256(std::string_view bytes) {
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    // The one-shot form keeps no context; it fails only when OpenSSL itself cannot run.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
            1 ||
        length != digest.size()) {
        fatal("SHA-256 不可用");
    }
    return digest;
}

}  // namespace quillnest
