#pragma once

#include "models/json_decode.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

// The day `text` names when it is exactly "YYYY-MM-DD" and that day exists in the calendar.
std::optional<std::chrono::year_month_day> parse_calendar_date(std::string_view text);

// A command argument that must be such a day; the text as given when it is.
Decoded<std::string> decode_calendar_date(const nlohmann::json& value);

}  // namespace quillnest
