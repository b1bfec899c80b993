/*
 * Runs a program through the shell with stdin, stdout and stderr redirected to files in the
 * scratch directory, then returns the exit status and both outputs. A later run in the same
 * directory overwrites these files.
 */
#include "cli_run.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quillnest::testing {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

CliRun run_cli(const TempDir& scratch, const std::string& prefix, const std::string& arguments,
               const std::string& input, const std::string& binary) {
    const auto in = scratch.path() / "in";
    const auto out = scratch.path() / "out";
    const auto err = scratch.path() / "err";
    std::ofstream(in, std::ios::binary) << input;
    const std::string command = prefix + " " + binary + " " + arguments + " <" + in.string() +
                                " >" + out.string() + " 2>" + err.string();
    const int status = std::system(command.c_str());  // NOLINT(cert-env33-c): runs our own binary
    // A status of -1 means the shell did not exit normally, for instance because a signal ended
    // it.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
}

}  // namespace quillnest::testing
