#pragma once

#include "app/dispatch.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillnest::platform {

// A file the page asks for that is not one of its own: its media type and bytes.
struct ServedFile {
    std::string type;
    std::string bytes;
};

// What start-up hands the desktop shell.
struct ShellHooks {
    // Runs once on the main thread after the window and its web view exist and before any page
    // call is served. It ends the process itself when it cannot succeed.
    std::function<void()> setup;
    // Answers one page call: the command name and its argument object.
    std::function<Reply(std::string_view name, const nlohmann::json& args)> dispatch;
    // Answers a request for the page's `/media/...` by its path and query: the photo, or nothing
    // when there is none to serve.
    std::function<std::optional<ServedFile>(std::string_view path_and_query)> media;
};

// Before the page: tells the person that the diary cannot be opened and offers the newest
// backup, made at `backup_time`. True when they chose to restore it, false when they quit.
bool offer_recovery(const std::string& problem, const std::string& backup_time);

// Builds the window, serves the page and runs the event loop until the user quits. An error is
// the reason the shell could not be built.
std::expected<void, std::string> run_shell(ShellHooks hooks, int argc, char** argv);

}  // namespace quillnest::platform
