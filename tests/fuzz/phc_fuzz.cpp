// The PHC parser and verifier on any text. Memory costs are capped here only, so that a hostile
// "m=" cannot make the fuzzer itself run out of memory.
#include "crypto/key_derivation.hpp"
#include "crypto/phc_string.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto phc = quillnest::parse_phc_string(text);
    if (!phc) {
        return 0;
    }
    // At most 4 MiB, 4 passes and 8 lanes per try; anything larger is left to the unit tests.
    for (const auto& [name, value] : phc->parameters) {
        const unsigned long most = name == "m" ? 4096 : name == "t" ? 4 : name == "p" ? 8 : 0;
        if (most != 0 && (value.size() > 5 || std::strtoul(value.c_str(), nullptr, 10) > most)) {
            return 0;
        }
    }
    const std::string_view password = "password";
    (void)quillnest::check_verifier(
        {reinterpret_cast<const unsigned char*>(password.data()), password.size()}, text);
    return 0;
}
