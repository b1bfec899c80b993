#pragma once

#include "app/command_properties.hpp"
#include "app/dispatch.hpp"
#include "commands/app_state.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

namespace quillnest {

// Decodes the command's argument from `args`, runs the command and encodes its answer.
using CommandHandler = Reply (*)(AppState& state, std::string_view name,
                                 const nlohmann::json& args);

struct Command {
    constexpr Command(std::string_view command, CommandHandler run, CommandProperties traits = {},
                      void (*then)(AppState& state) = nullptr)
        : name(command), handler(run), properties(traits), follow_up(then) {}

    std::string_view name;
    CommandHandler handler;
    CommandProperties properties;
    // Runs after the command succeeded, before its answer leaves: what the diary does on its own
    // once it is unlocked.
    void (*follow_up)(AppState& state) = nullptr;
};

// The command registered under exactly this name (case matters), if any.
const Command* find_command(std::string_view name);

}  // namespace quillnest
