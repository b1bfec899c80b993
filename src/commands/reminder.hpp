#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"

namespace quillnest {

// Whether the daily reminder is to be given now, and if so records it as given today, in one
// transaction: it is on, today's local time has reached its minute, today has no entry yet, and
// it was not given today already. Asked every little while, it gives the reminder once a day, at
// its minute or, after a machine slept through it, at the first asking after it woke; a change of
// time zone moves "today" and "now" with it. It reads no entry's text, so it answers while locked.
Result<bool> take_due_reminder(AppState& state);

}  // namespace quillnest
