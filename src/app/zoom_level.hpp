#pragma once

#include <string>
#include <string_view>

namespace quillnest {

// The page's zoom is kept in whole percent, so that any number of steps lands on the same levels
// and a level read back from the file is exactly the one written.
inline constexpr int zoom_least = 80;
inline constexpr int zoom_most = 200;
inline constexpr int zoom_step = 10;
inline constexpr int zoom_normal = 100;

// The file in the configuration directory that keeps the level between runs.
inline constexpr const char* zoom_file_name = "view.ini";

enum class ZoomChange { In, Out, Reset };

// The nearest level the page can take.
int clamp_zoom(int percent);

// The level after one change: a step to the next multiple of the step size in that direction,
// held within the least and the most; or back to normal.
int change_zoom(int percent, ZoomChange change);

// The level a zoom file's text holds, clamped; the normal level when the text holds none that
// can be read.
int zoom_from_file_text(std::string_view text);

// The text of a zoom file holding `percent`.
std::string zoom_file_text(int percent);

}  // namespace quillnest
