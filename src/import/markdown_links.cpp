#include "import/markdown_links.hpp"

#include "import/journal_text.hpp"

#include <cstddef>

namespace quillnest {

namespace {

// A description, a target and a title never hold an unescaped "[": so no link can start inside
// another's parts, and the scan reads each byte of a text a bounded number of times however the
// brackets of a hostile note are arranged.
struct FoundImage {
    std::size_t target_begin = 0;
    std::size_t target_end = 0;
    std::size_t end = 0;
    ImageLink link;
};

std::size_t skip_spaces(std::string_view text, std::size_t place) {
    while (place < text.size() && is_blank(text[place])) {
        ++place;
    }
    return place;
}

// Whether the byte at `at` follows an odd run of backslashes, which makes it a plain character.
bool is_escaped(std::string_view text, std::size_t at) {
    std::size_t run = 0;
    while (run < at && text[at - run - 1] == '\\') {
        ++run;
    }
    return run % 2 == 1;
}

// Where the part that starts at `place` ends: at the first unescaped `close`, or nothing when a
// line break, an unescaped "[" or the end of the text comes first.
std::optional<std::size_t> part_end(std::string_view text, std::size_t place, char close) {
    for (; place < text.size(); ++place) {
        const char c = text[place];
        if (c == '\\' && place + 1 < text.size() && text[place + 1] != '\n') {
            ++place;
        } else if (c == close) {
            return place;
        } else if (c == '\n' || c == '[' || (c == ']' && close != ']')) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The target written without angle brackets: up to a space or the ")" that closes the link,
// parentheses inside it balanced.
std::size_t plain_target_end(std::string_view text, std::size_t place) {
    int depth = 0;
    for (; place < text.size(); ++place) {
        const char c = text[place];
        if (c == '\\' && place + 1 < text.size() && text[place + 1] != '\n') {
            ++place;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0) {
                break;
            }
            --depth;
        } else if (is_blank(c) || c == '\n' || c == '\r' || c == '[' || c == ']' || c == '<') {
            break;
        }
    }
    return place;
}

// The image link whose "![" stands at `at`.
std::optional<FoundImage> image_at(std::string_view text, std::size_t at) {
    const std::size_t alt_begin = at + 2;
    const auto alt_end = part_end(text, alt_begin, ']');
    if (!alt_end || *alt_end + 1 >= text.size() || text[*alt_end + 1] != '(') {
        return std::nullopt;
    }
    std::size_t place = skip_spaces(text, *alt_end + 2);
    FoundImage found;
    if (place < text.size() && text[place] == '<') {
        found.target_begin = place + 1;
        const auto close = part_end(text, found.target_begin, '>');
        if (!close || text.substr(found.target_begin, *close - found.target_begin).find('<') !=
                          std::string_view::npos) {
            return std::nullopt;
        }
        found.target_end = *close;
        place = *close + 1;
    } else {
        found.target_begin = place;
        found.target_end = plain_target_end(text, place);
        place = found.target_end;
    }
    const std::size_t before_title = place;
    place = skip_spaces(text, place);
    if (place > before_title && place < text.size() &&
        (text[place] == '"' || text[place] == '\'' || text[place] == '(')) {
        const char close = text[place] == '(' ? ')' : text[place];
        const auto title_end = part_end(text, place + 1, close);
        if (!title_end) {
            return std::nullopt;
        }
        place = skip_spaces(text, *title_end + 1);
    }
    if (place >= text.size() || text[place] != ')') {
        return std::nullopt;
    }
    found.end = place + 1;
    found.link = {.alt = text.substr(alt_begin, *alt_end - alt_begin),
                  .target = text.substr(found.target_begin, found.target_end - found.target_begin)};
    return found;
}

}  // namespace

std::string replace_image_targets(
    std::string_view text,
    const std::function<std::optional<std::string>(const ImageLink&)>& replace) {
    std::string out;
    std::size_t copied = 0;
    std::size_t at = text.find("![");
    while (at != std::string_view::npos) {
        const auto found = is_escaped(text, at) ? std::nullopt : image_at(text, at);
        if (!found) {
            at = text.find("![", at + 2);
            continue;
        }
        if (auto target = replace(found->link)) {
            out.append(text.substr(copied, found->target_begin - copied));
            out.append(*target);
            copied = found->target_end;
        }
        at = text.find("![", found->end);
    }
    if (copied == 0) {
        return std::string(text);
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace quillnest
