#pragma once

#include <filesystem>

namespace quillnest {

// Where the photo decoder program is: beside the running program in a build tree, or where the
// package installs it, relative to the running program so that the package can move.
std::filesystem::path installed_decoder_program();

}  // namespace quillnest
