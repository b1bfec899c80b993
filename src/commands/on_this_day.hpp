#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "models/json_text.hpp"

#include <string>

namespace quillnest {

// The entries of the years before `date` ("YYYY-MM-DD") written on the same month and day,
// newest first and in the order get_entries lists them, in the form it answers. 29 February finds
// 29 February only.
Result<EntryListJson> get_on_this_day(AppState& state, const std::string& date);

}  // namespace quillnest
