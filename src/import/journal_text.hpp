#pragma once

#include <string>
#include <string_view>

// The small pieces of text handling every reader of another journal leans on: ASCII only, since
// the journals' markup and names are ASCII wherever it matters and their words may be anything.
namespace quillnest {

inline constexpr std::string_view blank_or_line_break = " \t\r\n";

// The text without the given characters at either end.
inline std::string_view trimmed(std::string_view text,
                                std::string_view blanks = blank_or_line_break) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A space or a tab.
inline bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

inline bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

inline std::string ascii_lowered(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

}  // namespace quillnest
