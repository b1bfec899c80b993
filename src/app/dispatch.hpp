#pragma once

#include "commands/app_state.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace quillnest {

// The answer to one command call: the result as JSON text, or the display text of the failure.
struct Reply {
    enum class Outcome { Resolved, Rejected };

    Outcome outcome;
    std::string payload;

    static Reply resolved(std::string json) { return {Outcome::Resolved, std::move(json)}; }
    static Reply rejected(std::string text) { return {Outcome::Rejected, std::move(text)}; }

    friend bool operator==(const Reply&, const Reply&) = default;
};

// Runs one command by name with its argument object and always answers; nothing escapes.
// A name that is not a command, or arguments that do not decode, change nothing.
Reply dispatch(AppState& state, std::string_view name, const nlohmann::json& args) noexcept;

// The same, with the argument object as JSON text, as a bridge receives it.
Reply dispatch(AppState& state, std::string_view name, std::string_view args_json) noexcept;

}  // namespace quillnest
