#include "app/dispatch.hpp"

#include "app/command_table.hpp"
#include "models/json_arguments.hpp"

#include <exception>
#include <string>

namespace quillnest {

namespace {

Reply not_found(std::string_view name) {
    return Reply::rejected("Command " + std::string(name) + " not found");
}

// Names the exception being handled: the JSON writer's failures are serialisation errors,
// anything else an internal error.
Reply describe_current_exception() {
    try {
        throw;
    } catch (const nlohmann::json::exception& error) {
        return Reply::rejected(AppError::serialize(error.what()).display());
    } catch (const std::exception& error) {
        return Reply::rejected(std::string("内部错误: ") + error.what());
    }
}

// Whatever a command or a library throws becomes an answer, so the caller is always answered.
template <typename Body>
Reply guarded(Body body) noexcept {
    try {
        return body();
    } catch (...) {
        try {
            return describe_current_exception();
        } catch (...) {
            // Short enough to need no allocation, so this answer itself cannot fail.
            return Reply::rejected("内部错误");
        }
    }
}

Reply run(const Command& command, AppState& state, const nlohmann::json& args) {
    Reply reply = command.handler(state, command.name, args);
    if (command.follow_up != nullptr && reply.outcome == Reply::Outcome::Resolved) {
        command.follow_up(state);
    }
    return reply;
}

}  // namespace

Reply dispatch(AppState& state, std::string_view name, const nlohmann::json& args) noexcept {
    return guarded([&] {
        const Command* command = find_command(name);
        if (command == nullptr) {
            return not_found(name);
        }
        return run(*command, state, args);
    });
}

Reply dispatch(AppState& state, std::string_view name, std::string_view args_json) noexcept {
    return guarded([&] {
        const Command* command = find_command(name);
        if (command == nullptr) {
            return not_found(name);
        }
        const auto args = parse_arguments(args_json);
        if (args.is_discarded()) {
            return Reply::rejected("invalid args for command `" + std::string(name) +
                                   "`: not valid JSON");
        }
        return run(*command, state, args);
    });
}

}  // namespace quillnest
