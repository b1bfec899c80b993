#pragma once

#include "app/dispatch.hpp"
#include "commands/app_state.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace quillnest {

// Decodes the command's argument from `args`, runs the command and encodes its answer.
using CommandHandler = Reply (*)(AppState& state, std::string_view name,
                                 const nlohmann::json& args);

// The handler registered under exactly this name (case matters), if any.
std::optional<CommandHandler> find_command(std::string_view name);

}  // namespace quillnest
