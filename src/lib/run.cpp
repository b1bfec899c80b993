/*
 * Runs the shell and gives the process its exit status. The setup hook fills `state` and the
 * dispatch hook dereferences it, so setup must have run before the first command arrives.
 */
#include "lib/run.hpp"

#include "lib/startup.hpp"
#include "platform/shell.hpp"

#include <cstdlib>
#include <iostream>
#include <memory>

namespace quillnest {

int run(int argc, char** argv) {
    // Declared ahead of the hooks, which hold it by reference, so it outlives the shell's run.
    std::unique_ptr<AppState> state;
    platform::ShellHooks hooks{
        .setup =
            [&state] {
                auto opened = open_app_state(std::nullopt, current_home_sources());
                if (!opened) {
                    std::cerr << opened.error() << '\n';
                    // NOLINTNEXTLINE(concurrency-mt-unsafe): start-up cannot go on
                    std::exit(EXIT_FAILURE);
                }
                state = std::move(*opened);
            },
        .dispatch = [&state](std::string_view name,
                             const nlohmann::json& args) { return dispatch(*state, name, args); },
    };
    if (auto shell = platform::run_shell(std::move(hooks), argc, argv); !shell) {
        std::cerr << "运行应用时出错: " << shell.error() << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace quillnest
