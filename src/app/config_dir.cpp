/*
 * Passes the platform's base directory to app_dir_in; on Apple systems the XDG setting is left out
 * entirely.
 */
#include "app/config_dir.hpp"

namespace quillnest {

std::expected<std::filesystem::path, std::string> app_config_dir(const HomeSources& sources) {
#ifdef __APPLE__
    return app_dir_in(std::nullopt, "Library/Preferences", sources);
#else
    return app_dir_in(sources.xdg_config_home, ".config", sources);
#endif
}

}  // namespace quillnest
