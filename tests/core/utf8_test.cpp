#include "base/utf8.hpp"

#include <gtest/gtest.h>

namespace quillnest {
namespace {

// Each case sits after seven ASCII bytes and before one, so that it straddles the eight-byte
// ASCII steps and is checked by the byte-by-byte path, then also alone, where a sequence cut at
// the end of the text is tested.
TEST(Utf8, AcceptsWellFormedTextAndNamesTheFirstBrokenByte) {
    struct Case {
        std::string_view bytes;
        std::optional<std::size_t> broken_at;
    };
    // clang-format off
    const Case cases[] = {
        {"",                         std::nullopt},
        {"今天天气很好",              std::nullopt},
        {"\xC2\x80\xDF\xBF",         std::nullopt},  // two-byte limits
        {"\xE0\xA0\x80",             std::nullopt},  // the lowest three-byte form
        {"\xE1\x80\x80\xEC\xBF\xBF", std::nullopt},
        {"\xED\x9F\xBF",             std::nullopt},  // just below the surrogates
        {"\xEE\x80\x80\xEF\xBF\xBF", std::nullopt},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", std::nullopt},
        {"\x80",                     0},  // a continuation byte alone
        {"\xC0\xAF",                 0},  // overlong
        {"\xE0\x9F\xBF",             0},  // overlong three-byte form
        {"\xED\xA0\x80",             0},  // a UTF-16 surrogate
        {"\xE4\x41\x80",             0},  // second byte not a continuation
        {"\xE4\xB8\x41",             0},  // third byte not a continuation
        {"\xEF\xBF",                 0},  // cut short
        {"\xF4\x90\x80\x80",         0},  // above U+10FFFF
        {"\xF8\x88\x80\x80\x80",     0},
        {"好\xE5\xA5",               3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        const auto alone = utf8_problem(c.bytes);
        const auto placed = utf8_problem("sevenAB" + std::string(c.bytes) + "z");
        if (!c.broken_at) {
            EXPECT_EQ(alone, std::nullopt);
            EXPECT_EQ(placed, std::nullopt);
            continue;
        }
        EXPECT_EQ(alone, "invalid utf-8 sequence at byte " + std::to_string(*c.broken_at));
        EXPECT_EQ(placed, "invalid utf-8 sequence at byte " + std::to_string(*c.broken_at + 7));
    }
}

}  // namespace
}  // namespace quillnest
