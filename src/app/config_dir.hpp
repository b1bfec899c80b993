#pragma once

#include "app/data_dir.hpp"

#include <expected>
#include <filesystem>
#include <string>

namespace quillnest {

// The application's configuration directory, for preferences that are not diary data, or why
// none can be found. The home directory comes from the same sources as the data directory's.
std::expected<std::filesystem::path, std::string> app_config_dir(const HomeSources& sources);

}  // namespace quillnest
