#pragma once

#include "app/data_dir.hpp"

#include <expected>
#include <filesystem>
#include <string>

namespace quillnest {

// The desktop entry that starts the app, hidden, when the person logs in, so that the daily
// reminder comes while the window is closed: `<config>/autostart/<app id>.desktop`, beside the
// app's own configuration directory. Why there is none when the home cannot be found.
std::expected<std::filesystem::path, std::string> autostart_file(const HomeSources& sources);

// The entry's text, starting `program` with --background.
std::string autostart_entry(const std::filesystem::path& program);

// Whether the entry is there and on: a desktop may turn it off in the file (Hidden=true, or
// X-GNOME-Autostart-enabled=false) rather than remove it.
bool autostart_enabled(const std::filesystem::path& file);

// The program the entry names, from where /proc/self/exe leads: without the mark the kernel adds
// once the file it ran from was replaced.
std::filesystem::path running_program(const std::filesystem::path& link_target);

// Writes the entry (whole or not at all), or removes it; an error is the reason it could not.
std::expected<void, std::string> set_autostart(const std::filesystem::path& file, bool enabled,
                                               const std::filesystem::path& program);

}  // namespace quillnest
