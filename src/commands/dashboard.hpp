#pragma once

#include "base/result.hpp"
#include "commands/app_state.hpp"
#include "models/dashboard_stats.hpp"

namespace quillnest {

// The dashboard's figures, all read under one hold of the connection lock so that they describe
// one state of the diary.
Result<DashboardStats> get_dashboard(AppState& state);

}  // namespace quillnest
