#pragma once

#include "test_support.hpp"

#include <filesystem>
#include <string>

namespace quillnest::testing {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

std::string read_file(const std::filesystem::path& path);

// Runs the real binary through the shell with the given command prefix (an environment, or a
// change of user) and arguments, feeding it `input`.
CliRun run_cli(const TempDir& scratch, const std::string& prefix, const std::string& arguments,
               const std::string& input, const std::string& binary = QUILLNEST_CLI_PATH);

}  // namespace quillnest::testing
