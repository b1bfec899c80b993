#pragma once

#include "base/decoded.hpp"
#include "crypto/secret_bytes.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillnest {

// A password hash in the PHC string format:
//   $<id>[$v=<version>][$<name>=<value>(,<name>=<value>)*][$<salt>[$<hash>]]
// Only the grammar is checked here; whether the algorithm and its parameters make sense is the
// verifier's business.
struct PhcString {
    std::string algorithm;
    std::optional<std::string> version;
    std::vector<std::pair<std::string, std::string>> parameters;
    std::optional<std::string> salt;
    std::optional<SecretBytes> hash;  // decoded from B64
};

Decoded<PhcString> parse_phc_string(std::string_view text);

}  // namespace quillnest
