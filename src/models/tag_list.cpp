#include "models/tag_list.hpp"

#include <algorithm>
#include <array>

namespace quillnest {

namespace {

// The UTF-8 forms of the white space beyond ASCII that trim() removes: no-break space, Ogham
// space mark, the spaces from en quad to hair space, line and paragraph separators, narrow
// no-break space, medium mathematical space, ideographic space and the byte order mark.
constexpr std::array<std::string_view, 19> wide_spaces{
    "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
    "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a", "\u2028",
    "\u2029", "\u202f", "\u205f", "\u3000", "\ufeff",
};

bool ascii_space(char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// The bytes that begin each of the wide spaces; any other lead byte cannot begin one.
bool may_begin_wide_space(char byte) {
    const auto lead = static_cast<unsigned char>(byte);
    return lead == 0xc2 || lead == 0xe1 || lead == 0xe2 || lead == 0xe3 || lead == 0xef;
}

// The length of the white space character that `text` starts (or ends) with; 0 when none.
std::size_t leading_space(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    if (ascii_space(text.front())) {
        return 1;
    }
    if (!may_begin_wide_space(text.front())) {
        return 0;
    }
    const auto* found = std::ranges::find_if(
        wide_spaces, [text](std::string_view space) { return text.starts_with(space); });
    return found != wide_spaces.end() ? found->size() : 0;
}

std::size_t trailing_space(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    if (ascii_space(text.back())) {
        return 1;
    }
    const bool two_bytes = text.size() >= 2 && may_begin_wide_space(text[text.size() - 2]);
    const bool three_bytes = text.size() >= 3 && may_begin_wide_space(text[text.size() - 3]);
    if (!two_bytes && !three_bytes) {
        return 0;
    }
    const auto* found = std::ranges::find_if(
        wide_spaces, [text](std::string_view space) { return text.ends_with(space); });
    return found != wide_spaces.end() ? found->size() : 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    for (std::size_t length = leading_space(text); length != 0; length = leading_space(text)) {
        text.remove_prefix(length);
    }
    for (std::size_t length = trailing_space(text); length != 0; length = trailing_space(text)) {
        text.remove_suffix(length);
    }
    return text;
}

void distinct_tags(std::string_view tags, std::vector<std::string_view>& found) {
    found.clear();
    while (true) {
        const auto comma = tags.find(',');
        const std::string_view tag = trim_white_space(tags.substr(0, comma));
        if (!tag.empty() && std::ranges::find(found, tag) == found.end()) {
            found.push_back(tag);
        }
        if (comma == std::string_view::npos) {
            return;
        }
        tags.remove_prefix(comma + 1);
    }
}

std::optional<std::string> retagged(std::string_view tags, std::string_view from,
                                    std::optional<std::string_view> to) {
    std::vector<std::string_view> found;
    distinct_tags(tags, found);
    const auto place = std::ranges::find(found, from);
    if (place == found.end()) {
        return std::nullopt;
    }
    const auto existing = to ? std::ranges::find(found, *to) : found.end();
    if (!to || existing < place) {
        found.erase(place);
    } else if (existing == found.end()) {
        *place = *to;
    } else if (existing > place) {
        *place = *to;
        found.erase(existing);
    }
    std::string text;
    for (const std::string_view tag : found) {
        text.append(text.empty() ? "" : ", ").append(tag);
    }
    return text;
}

}  // namespace quillnest
