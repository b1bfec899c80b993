#include "crypto/digest.hpp"

#include "base/fatal.hpp"

#include <openssl/evp.h>

#include <memory>

namespace quillnest {

namespace {

struct DigestFree {
    void operator()(EVP_MD* digest) const { EVP_MD_free(digest); }
};

// Fetched once: a digest named on every call is looked up again each time, which costs more
// than hashing a short name.
const EVP_MD* sha256_digest() {
    static const std::unique_ptr<EVP_MD, DigestFree> digest(
        EVP_MD_fetch(nullptr, "SHA256", nullptr));
    if (!digest) {
        fatal("SHA-256 不可用");
    }
    return digest.get();
}

}  // namespace

std::array<unsigned char, 32> sha256(std::string_view bytes) {
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    // The one-shot form keeps no context; it fails only when OpenSSL itself cannot run.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, sha256_digest(), nullptr) !=
            1 ||
        length != digest.size()) {
        fatal("SHA-256 不可用");
    }
    return digest;
}

}  // namespace quillnest
