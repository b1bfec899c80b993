/*
 * Steps the page's zoom level and converts it to and from the text of its settings file. Every
 * level that leaves here has been clamped or is the normal one, so a hand-edited number cannot
 * push the page out of range. Reading and writing share the same group and key names, which lets
 * zoom_from_file_text read back what zoom_file_text wrote.
 */
#include "app/zoom_level.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace quillnest {

namespace {

constexpr std::string_view group_name = "View";
constexpr std::string_view key_name = "Zoom";

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // For " 90 " the first kept character is at 1 and the last at 2, which gives a length of 2.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::optional<int> whole_number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "90%" parses as 90 and is refused
    // because the end was not reached.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The file is read the way GKeyFile reads it: groups in brackets, key=value lines, comments
// after '#'. A line that is none of these makes the whole file unreadable, as it does there;
// the last value of a repeated key wins.
std::optional<int> stored_zoom(std::string_view text) {
    std::string_view group;
    std::optional<int> found;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline must empty the text here: npos + 1 wraps to 0 and would
        // read the same line forever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            group = line.substr(1, line.size() - 2);
            continue;
        }
        const auto equals = line.find('=');
        // A key before the first group header also makes the file unreadable.
        if (equals == std::string_view::npos || group.empty()) {
            return std::nullopt;
        }
        if (group == group_name && trimmed(line.substr(0, equals)) == key_name) {
            // An unreadable later value replaces a good earlier one, so Zoom=90 followed by Zoom=x
            // yields nothing.
            found = whole_number(trimmed(line.substr(equals + 1)));
        }
    }
    return found;
}

}  // namespace

int clamp_zoom(int percent) {
    return std::clamp(percent, zoom_least, zoom_most);
}

int change_zoom(int percent, ZoomChange change) {
    // Clamping first also keeps the addition in the Out case from overflowing.
    const int level = clamp_zoom(percent);
    switch (change) {
        case ZoomChange::In:
            // 95 gives (9 + 1) * 10 = 100, 100 gives 110, and 200 gives 210, which is clamped back
            // to 200.
            return clamp_zoom((level / zoom_step + 1) * zoom_step);
        case ZoomChange::Out:
            // Rounds up before stepping down: 95 gives (10 - 1) * 10 = 90 and 100 also gives 90,
            // while 80 gives 70, clamped to 80.
            return clamp_zoom(((level + zoom_step - 1) / zoom_step - 1) * zoom_step);
        case ZoomChange::Reset:
            break;
    }
    return zoom_normal;
}

int zoom_from_file_text(std::string_view text) {
    return clamp_zoom(stored_zoom(text).value_or(zoom_normal));
}

std::string zoom_file_text(int percent) {
    std::string text = "[";
    text.append(group_name).append("]\n").append(key_name).append("=");
    text.append(std::to_string(clamp_zoom(percent))).append("\n");
    return text;
}

}  // namespace quillnest
