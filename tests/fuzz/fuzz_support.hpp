#pragma once

#include "commands/app_state.hpp"

#include <memory>

namespace quillnest::fuzz {

// One application state for the whole run, on a database in a fresh temporary directory, with
// Argon2 costs small enough for millions of calls.
AppState& shared_state();

}  // namespace quillnest::fuzz
