#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quillnest::bench {

// OpenSSL's AES-256-GCM with nothing of the program around it: the floor the sync files are
// measured against. Opens `nonce (12 bytes) | ciphertext | tag (16 bytes)`; a failure throws,
// which ends the benchmark run.
std::string raw_gcm_open(const std::array<unsigned char, 32>& key, std::string_view associated_data,
                         std::string_view sealed);

}  // namespace quillnest::bench
