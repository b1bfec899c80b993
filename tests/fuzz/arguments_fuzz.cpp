// The fast reader of command calls and arguments: whatever text it accepts, the JSON library
// parses to the same value.
#include "models/json_arguments.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto scanned = quillnest::scan_objects_of_strings(text);
    if (scanned && *scanned != nlohmann::json::parse(text, nullptr, false)) {
        std::abort();
    }
    return 0;
}
