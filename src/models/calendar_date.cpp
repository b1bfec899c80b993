/*
 * Checks that text is a real calendar day written as YYYY-MM-DD. parse_calendar_date tests the
 * shape, then the digits, then the calendar; decode_calendar_date wraps it for JSON arguments and
 * words the error.
 */
#include "models/calendar_date.hpp"

#include "base/result.hpp"

#include <utility>

namespace quillnest {

namespace {

constexpr std::size_t date_length = 10;
// Long arguments are not echoed back in the error.
constexpr std::size_t longest_quoted = 40;

// Takes digits only, so signs and spaces fail. "2024" builds up as 2, 20, 202, 2024; callers pass
// at most four digits, so the value cannot overflow.
std::optional<unsigned> digit_value(std::string_view text) {
    unsigned value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        value = (value * 10) + static_cast<unsigned>(digit - '0');
    }
    return value;
}

}  // namespace

std::optional<std::chrono::year_month_day> parse_calendar_date(std::string_view text) {
    // The length is tested first, which keeps the fixed positions below within the text.
    if (text.size() != date_length || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const auto year = digit_value(text.substr(0, 4));
    const auto month = digit_value(text.substr(5, 2));
    const auto day = digit_value(text.substr(8, 2));
    if (!year || !month || !day) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(*year)},
                                           std::chrono::month{*month}, std::chrono::day{*day}};
    // 2023-02-29 has the right shape but fails here, while 2024-02-29 passes.
    if (!date.ok()) {
        return std::nullopt;
    }
    return date;
}

Decoded<std::string> decode_calendar_date(const nlohmann::json& value) {
    std::string text = TRY(decode_string(value));
    if (parse_calendar_date(text)) {
        return text;
    }
    std::string reason = "invalid value: string";
    // dump() adds the quotes and escapes. The limit counts bytes, and a longer text leaves just
    // the word "string" in the message.
    if (text.size() <= longest_quoted) {
        reason.append(" ").append(value.dump());
    }
    reason.append(", expected a real calendar date in the form YYYY-MM-DD");
    return std::unexpected(std::move(reason));
}

}  // namespace quillnest
