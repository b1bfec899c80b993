#pragma once

#include "base/app_error.hpp"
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
    // The failure may end by itself, so the same call is worth making again later: a sync folder
    // that is not there now (a disk not mounted, a sync tool not started yet).
    bool transient = false;

    static Reply resolved(std::string json) { return {Outcome::Resolved, std::move(json)}; }
    static Reply rejected(std::string text) { return {Outcome::Rejected, std::move(text)}; }
    static Reply rejected(const AppError& error) {
        return {Outcome::Rejected, error.display(),
                error.kind() == AppError::Kind::SyncFolderUnavailable};
    }

    // Two answers are the same when the caller receives the same; the hint is not sent.
    friend bool operator==(const Reply& a, const Reply& b) {
        return a.outcome == b.outcome && a.payload == b.payload;
    }
};

// Runs one command by name with its argument object and always answers; nothing escapes.
// A name that is not a command, or arguments that do not decode, change nothing.
Reply dispatch(AppState& state, std::string_view name, const nlohmann::json& args) noexcept;

// The same, with the argument object as JSON text, as a bridge receives it.
Reply dispatch(AppState& state, std::string_view name, std::string_view args_json) noexcept;

}  // namespace quillnest
