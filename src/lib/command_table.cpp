/*
 * Maps command names to handlers that run against the shared `AppState` and give back a `Reply`
 * holding JSON text or a rejection. `find_command` gives the handler for a name; the handler calls
 * the command and turns its outcome into that reply, through `answer` or `answer_null` where they
 * fit.
 */
#include "lib/command_table.hpp"

#include "commands/vault_commands.hpp"
#include "errors/result.hpp"

#include <array>
#include <string>
#include <utility>

namespace quillnest {

namespace {

using Json = nlohmann::json;

// An error becomes a rejection with its display text. A `Result<void>` that succeeded has no value
// to write, so it resolves to JSON `null`; a `Result<bool>` holding true resolves to the text
// `true`.
template <typename T>
Reply answer(const Result<T>& result) {
    if (!result) {
        return Reply::rejected(result.error().display());
    }
    if constexpr (std::is_void_v<T>) {
        return Reply::resolved("null");
    } else {
        // `ordered_json` keeps an object's members in the order they were added, where plain
        // `json` would sort them by name.
        return Reply::resolved(nlohmann::ordered_json(*result).dump());
    }
}

Reply answer_null() {
    return Reply::resolved("null");
}

// Decodes the member `key` of the argument object with `decode`, then runs `command` with it.
// The rejection texts name the key and the command as the page expects them.
template <typename Decode, typename Command>
Reply with_arg(std::string_view name, const Json& args, std::string_view key, Decode decode,
               Command command) {
    const std::string prefix =
        "invalid args `" + std::string(key) + "` for command `" + std::string(name) + "`: ";
    const auto member = args.is_object() ? args.find(key) : args.end();
    if (!args.is_object() || member == args.end()) {
        return Reply::rejected(prefix + "command " + std::string(name) + " missing required key " +
                               std::string(key));
    }
    auto decoded = decode(*member);
    if (!decoded) {
        return Reply::rejected(prefix + decoded.error());
    }
    return command(std::move(*decoded));
}

struct Command {
    std::string_view name;
    CommandHandler handler;
};

// Names must be unique: `find_command` takes the first row that matches.
constexpr std::array commands{
    Command{"check_has_master_password",
            [](AppState& state, std::string_view, const Json&) {
                return answer(check_has_master_password(state));
            }},
    Command{"lock",
            [](AppState& state, std::string_view, const Json&) {
                lock(state);
                return answer_null();
            }},
    Command{"is_unlocked",
            [](AppState& state, std::string_view, const Json&) {
                return Reply::resolved(is_unlocked(state) ? "true" : "false");
            }},
};

}  // namespace

// Matches the whole name, case included; an unknown name gives nothing, leaving the reply to the
// caller.
std::optional<CommandHandler> find_command(std::string_view name) {
    for (const Command& command : commands) {
        if (command.name == name) {
            return command.handler;
        }
    }
    return std::nullopt;
}

}  // namespace quillnest
