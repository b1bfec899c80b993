// One input line of quillnest-cli: always exactly one valid JSON answer line.
#include "cli/json_lines.hpp"
#include "fuzz_support.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::string answer = quillnest::cli::answer_line(quillnest::fuzz::shared_state(), line);
    // An answer that is not valid JSON makes this call throw, and the uncaught exception ends the
    // run as a crash.
    const auto parsed = nlohmann::json::parse(answer);
    // With a size of exactly one, holding "ok" or "err" also means not holding both.
    if (answer.find('\n') != std::string::npos || !parsed.is_object() || parsed.size() != 1 ||
        (!parsed.contains("ok") && !parsed.contains("err"))) {
        std::abort();
    }
    return 0;
}
