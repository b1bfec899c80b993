// Any command name with any argument bytes: dispatch always answers and never crashes.
#include "app/dispatch.hpp"
#include "fuzz_support.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first line names the command, the rest is the argument text.
    const auto newline = input.find('\n');
    const std::string_view name = input.substr(0, newline);
    const std::string_view args =
        newline == std::string_view::npos ? "" : input.substr(newline + 1);
    const quillnest::Reply reply = quillnest::dispatch(quillnest::fuzz::shared_state(), name, args);
    if (reply.outcome == quillnest::Reply::Outcome::Resolved) {
        (void)nlohmann::json::parse(reply.payload);  // a result is always valid JSON
    }
    return 0;
}
