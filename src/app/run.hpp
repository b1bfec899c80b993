#pragma once

namespace quillnest {

// The desktop application's start-up: opens the diary once the window exists and serves the
// page's commands until the user quits. Returns the process's exit status.
int run(int argc, char** argv);

}  // namespace quillnest
