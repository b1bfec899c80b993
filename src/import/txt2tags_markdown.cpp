#include "import/txt2tags_markdown.hpp"

#include "import/journal_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace quillnest {

// Its own namespace, so that its helpers never meet those of the files built beside it.
namespace txt2tags_markup {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool starts_with_folded(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::ranges::equal(text.substr(0, prefix.size()), prefix,
                              [](char a, char b) { return ascii_lower(a) == b; });
}

std::string_view trimmed_right(std::string_view text) {
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// ---- Markdown pieces -----------------------------------------------------------------------

// Text that must read as typed in Markdown: the marks that would make it emphasis, code or a
// link are escaped.
std::string literal_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '*' || c == '_' || c == '[' || c == ']' || c == '`' || c == '<' || c == '~' ||
            c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

std::string code_span(std::string_view text) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const char c : text) {
        run = c == '`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const std::string ticks(longest + 1, '`');
    const bool pad = text.starts_with('`') || text.ends_with('`');
    return ticks + (pad ? " " : "") + std::string(text) + (pad ? " " : "") + ticks;
}

std::string link_label(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '[' || c == ']' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c == '\n' ? ' ' : c);
    }
    return out;
}

// A link's address as Markdown takes it between parentheses: the characters that would end it
// early are percent-encoded, which every browser reads the same.
std::string link_destination(std::string_view url) {
    std::string out;
    for (const char c : url) {
        switch (c) {
            case ' ':
                out += "%20";
                break;
            case '(':
                out += "%28";
                break;
            case ')':
                out += "%29";
                break;
            case '<':
                out += "%3C";
                break;
            case '>':
                out += "%3E";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string_view without_file_scheme(std::string_view target) {
    if (starts_with_folded(target, "file://")) {
        target.remove_prefix(7);
    }
    return target;
}

// Whether a link's target is a page or a mail address, which the diary draws as links; any other
// scheme but "file:" stays as words.
bool is_web_address(std::string_view target) {
    return starts_with_folded(target, "http://") || starts_with_folded(target, "https://") ||
           starts_with_folded(target, "ftp://") || starts_with_folded(target, "mailto:") ||
           starts_with_folded(target, "www.");
}

// Whether a link's target names a scheme of its own ("news:", "C:" is a drive, not one).
bool has_scheme(std::string_view target) {
    const auto colon = target.find(':');
    if (colon == std::string_view::npos || colon < 2) {
        return false;
    }
    return std::ranges::all_of(target.substr(0, colon), [](char c) {
        return is_ascii_alnum(c) || c == '+' || c == '.' || c == '-';
    });
}

std::string web_destination(std::string_view target) {
    return link_destination(starts_with_folded(target, "www.") ? "http://" + std::string(target)
                                                               : std::string(target));
}

// The endings txt2tags and the GTK diary read as a picture; only some are photos the diary takes.
constexpr std::array<std::string_view, 10> picture_endings{"png", "jpg", "jpeg", "gif",  "eps",
                                                           "bmp", "svg", "webp", "heic", "heif"};

bool is_picture_ending(std::string_view ending) {
    return std::ranges::any_of(picture_endings, [&](std::string_view known) {
        return ending.size() == known.size() && starts_with_folded(ending, known);
    });
}

bool is_date_text(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) {
            return false;
        }
    }
    return true;
}

// ---- One line's inline marks ---------------------------------------------------------------

// How the words of a line come out: as Markdown, in a table's cell (where a photo cannot stand
// on a line of its own), or as plain words for a title.
enum class Output { Markdown, Cell, Plain };

// A piece of the line already in its final form.
struct Piece {
    std::string markdown;
    std::string plain;
    bool photo = false;
};

// The line as txt2tags' font marks see it: a byte still open to them, or a piece, which stands
// for one character that is neither a space nor a mark.
struct Unit {
    char byte = 0;
    int piece = -1;
};

// The longest a bracketed link, picture or reference is read as one.
constexpr std::size_t longest_bracket = 8192;

class LineConverter {
  public:
    LineConverter(Output output, const PhotoLookup* photo_id)
        : m_output(output), m_photo_id(photo_id) {}

    // The line's words and photos in order: each part text, or a photo's reference.
    struct Part {
        std::string text;
        bool photo = false;
    };

    std::vector<Part> convert(std::string_view line) {
        m_pieces.clear();
        m_had_photo_link = false;
        std::vector<Unit> units = protect(line);
        // The order txt2tags applies them in, each pass over what the one before left.
        units = apply_font(units, '*', "**");
        units = apply_font(units, '/', "*");
        units = apply_font(units, '_', "");
        units = apply_font(units, '-', "~~");
        return assemble(units);
    }

    // Whether the last line converted linked an image, found or not.
    [[nodiscard]] bool had_photo_link() const { return m_had_photo_link; }

  private:
    int add_piece(std::string markdown, std::string plain, bool photo = false) {
        m_pieces.push_back(
            {.markdown = std::move(markdown), .plain = std::move(plain), .photo = photo});
        return static_cast<int>(m_pieces.size() - 1);
    }

    // Where a mark written as two `mark`s, such as ""raw"", closes for each position: the
    // first place at or after it where two marks follow a character that is not a space.
    static std::vector<std::size_t> closing_places(std::string_view line, char mark) {
        std::vector<std::size_t> next(line.size() + 1, std::string_view::npos);
        for (std::size_t p = line.size(); p-- > 0;) {
            const bool closes = p >= 1 && p + 1 < line.size() && line[p] == mark &&
                                line[p + 1] == mark && !is_space(line[p - 1]);
            next[p] = closes ? p : next[p + 1];
        }
        return next;
    }

    // txt2tags' `MM([^\s](|.*?[^\s])M*)MM` at `at`: the end of the match and of its content.
    static std::optional<std::pair<std::size_t, std::size_t>> marked_span(
        std::string_view line, std::size_t at, char mark, const std::vector<std::size_t>& next) {
        if (at + 5 > line.size() || line[at] != mark || line[at + 1] != mark ||
            is_space(line[at + 2])) {
            return std::nullopt;
        }
        const std::size_t close = next[at + 3];
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        std::size_t run_end = close;
        while (run_end < line.size() && line[run_end] == mark) {
            ++run_end;
        }
        return std::pair{run_end, run_end - 2};
    }

    std::vector<Unit> protect(std::string_view line) {
        const auto raw_close = closing_places(line, '"');
        const auto mono_close = closing_places(line, '`');
        const auto tagged_close = closing_places(line, '\'');
        // Only brackets with no other "[" inside are read as one, so that each "]" is looked at
        // from one "[" at most.
        std::vector<std::size_t> bracket_close(line.size() + 1, std::string_view::npos);
        std::size_t next_close = std::string_view::npos;
        for (std::size_t p = line.size(); p-- > 0;) {
            if (line[p] == ']') {
                next_close = p;
            }
            bracket_close[p] = next_close;
            if (line[p] == '[') {
                next_close = std::string_view::npos;
            }
        }
        // The colour marks, "{words|color:red}", are taken off around words that stay.
        std::size_t colour_mark = line.find("|color:");
        std::size_t colour_end = std::string_view::npos;

        std::vector<Unit> units;
        units.reserve(line.size());
        std::size_t i = 0;
        while (i < line.size()) {
            if (colour_end != std::string_view::npos && i >= colour_mark) {
                i = std::max(i, colour_end);
                colour_end = std::string_view::npos;
                colour_mark = line.find("|color:", i);
                continue;
            }
            const char c = line[i];
            const auto span = c == '"'    ? marked_span(line, i, '"', raw_close)
                              : c == '`'  ? marked_span(line, i, '`', mono_close)
                              : c == '\'' ? marked_span(line, i, '\'', tagged_close)
                                          : std::nullopt;
            if (span) {
                const std::string_view inner = line.substr(i + 2, span->second - i - 2);
                const std::string markdown = c == '`' ? code_span(inner) : literal_text(inner);
                units.push_back({.byte = 0, .piece = add_piece(markdown, std::string(inner))});
                i = span->first;
                continue;
            }
            if (c == '[') {
                const std::size_t close = bracket_close[i + 1];
                if (close != std::string_view::npos && close - i <= longest_bracket) {
                    if (auto piece = bracket(line.substr(i + 1, close - i - 1))) {
                        units.push_back({.byte = 0, .piece = *piece});
                        i = close + 1;
                        continue;
                    }
                }
            }
            if (const std::size_t length = address_length(line, i); length > 0) {
                const std::string address(line.substr(i, length));
                units.push_back({.byte = 0, .piece = add_piece(address, address)});
                i += length;
                continue;
            }
            if (c == '{' && colour_end == std::string_view::npos) {
                while (colour_mark != std::string_view::npos && colour_mark <= i) {
                    colour_mark = line.find("|color:", colour_mark + 1);
                }
                const auto end = colour_mark == std::string_view::npos
                                     ? std::string_view::npos
                                     : line.find('}', colour_mark + 8);
                if (end != std::string_view::npos) {
                    colour_end = end + 1;
                    ++i;
                    continue;
                }
            }
            units.push_back({.byte = c, .piece = -1});
            ++i;
        }
        return units;
    }

    // The length of a web address starting at `at`, copied as written so that no mark inside
    // it is read; 0 when none starts there.
    static std::size_t address_length(std::string_view line, std::size_t at) {
        if (at > 0 && is_ascii_alnum(line[at - 1])) {
            return 0;
        }
        const std::string_view rest = line.substr(at);
        constexpr std::array<std::string_view, 12> starts{
            "http://", "https://", "ftp://", "news://", "telnet://", "gopher://",
            "wais://", "file://",  "www.",   "www2.",   "www3.",     "mailto:"};
        const auto start = std::ranges::find_if(
            starts, [&](std::string_view prefix) { return starts_with_folded(rest, prefix); });
        if (start == starts.end()) {
            return 0;
        }
        constexpr std::string_view address_chars =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%._/~:,=$@&+-";
        std::size_t end = start->size();
        while (end < rest.size() && address_chars.find(rest[end]) != std::string_view::npos) {
            ++end;
        }
        // Punctuation that ends a sentence is not part of the address.
        while (end > start->size() &&
               std::string_view(".,:;").find(rest[end - 1]) != std::string_view::npos) {
            --end;
        }
        if (end < rest.size() && (rest[end] == '?' || rest[end] == '#')) {
            constexpr std::string_view query_chars =
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%&=+:;.,$@/_-?#";
            ++end;
            while (end < rest.size() && query_chars.find(rest[end]) != std::string_view::npos) {
                ++end;
            }
            while (std::string_view(".,:;").find(rest[end - 1]) != std::string_view::npos) {
                --end;
            }
        }
        return end > start->size() ? end : 0;
    }

    // A picture, link or reference to a day between brackets, or nothing when the brackets are
    // only text.
    std::optional<int> bracket(std::string_view inner) {
        if (auto picture = quoted_picture(inner)) {
            return photo(picture->first, picture->second);
        }
        if (auto link = quoted_link(inner)) {
            return target(link->first, link->second);
        }
        if (is_date_text(inner)) {
            return add_piece(std::string(inner), std::string(inner));
        }
        const auto space = inner.find_last_of(" \t");
        if (space == std::string_view::npos) {
            // [photos/a.png]: txt2tags' own picture, a name without spaces.
            constexpr std::string_view name_chars =
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_,.+%$#@!?~/-";
            const auto dot = inner.rfind('.');
            if (dot != std::string_view::npos && dot > 0 &&
                is_picture_ending(inner.substr(dot + 1)) &&
                inner.find_first_not_of(name_chars) == std::string_view::npos) {
                return photo(inner, {});
            }
            return std::nullopt;
        }
        const std::string_view label = trimmed(inner.substr(0, space));
        const std::string_view link = inner.substr(space + 1);
        if (label.empty() || link.empty()) {
            return std::nullopt;
        }
        if (is_date_text(link)) {
            const std::string words = std::string(label) + " (" + std::string(link) + ")";
            return add_piece(literal_text(words), words);
        }
        const bool email =
            link.find('@') != std::string_view::npos && link.find(':') == std::string_view::npos;
        if (is_web_address(link) || email || is_photo_path(link)) {
            return target(label, email ? "mailto:" + std::string(link) : std::string(link));
        }
        return std::nullopt;
    }

    // [""/home/me/pic"".jpg], [words ""file:///home/me/pic"".png?400]: the GTK diary's picture,
    // the name quoted so that it may hold spaces, a width after "?" that is not kept.
    static std::optional<std::pair<std::string, std::string_view>> quoted_picture(
        std::string_view inner) {
        const auto open = inner.find("\"\"");
        if (open == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view words = inner.substr(0, open);
        if (!words.empty() && !is_space(words.back())) {
            return std::nullopt;
        }
        std::string_view rest = inner.substr(open + 2);
        if (const auto mark = rest.rfind('?');
            mark != std::string_view::npos && mark + 1 < rest.size() &&
            std::ranges::all_of(rest.substr(mark + 1),
                                [](char c) { return c >= '0' && c <= '9'; })) {
            rest = rest.substr(0, mark);
        }
        const auto dot = rest.rfind('.');
        if (dot == std::string_view::npos || dot < 2 || !is_picture_ending(rest.substr(dot + 1)) ||
            rest.substr(dot - 2, 2) != "\"\"") {
            return std::nullopt;
        }
        const std::string_view base = rest.substr(0, dot - 2);
        if (base.empty() || is_space(base.front()) || is_space(base.back())) {
            return std::nullopt;
        }
        return std::pair{std::string(without_file_scheme(base)) + std::string(rest.substr(dot)),
                         trimmed(words)};
    }

    // [words ""address""]: the GTK diary's link to a page or a file.
    static std::optional<std::pair<std::string_view, std::string>> quoted_link(
        std::string_view inner) {
        if (!inner.ends_with("\"\"")) {
            return std::nullopt;
        }
        for (std::size_t at = 0; at + 3 <= inner.size(); ++at) {
            if (is_space(inner[at]) && inner.substr(at + 1, 2) == "\"\"") {
                if (at + 6 > inner.size()) {
                    return std::nullopt;
                }
                const std::string_view address = inner.substr(at + 3, inner.size() - at - 5);
                if (is_space(address.front()) || is_space(address.back())) {
                    return std::nullopt;
                }
                return std::pair{trimmed(inner.substr(0, at)), std::string(address)};
            }
        }
        return std::nullopt;
    }

    // A link to an address or a file: a photo when it is one, else words the person can read.
    int target(std::string_view label, const std::string& address) {
        if (is_web_address(address)) {
            const std::string shown = label.empty() ? address : std::string(label);
            return add_piece("[" + link_label(shown) + "](" + web_destination(address) + ")",
                             shown);
        }
        const bool file = starts_with_folded(address, "file:");
        const std::string path(file || !has_scheme(address) ? without_file_scheme(address)
                                                            : std::string_view(address));
        if ((file || !has_scheme(address)) && is_photo_path(path)) {
            return photo(path, label);
        }
        const std::string words = label.empty() ? path : std::string(label) + " (" + path + ")";
        return add_piece(literal_text(words), words);
    }

    int photo(std::string_view path, std::string_view description) {
        m_had_photo_link = true;
        const std::string words = description.empty()
                                      ? std::string(path)
                                      : std::string(description) + " (" + std::string(path) + ")";
        if (m_photo_id != nullptr && *m_photo_id) {
            if (auto id = (*m_photo_id)(path)) {
                return add_piece("![" + link_label(description) + "](media:" + *id + ")",
                                 std::string(description), true);
            }
        }
        return add_piece(literal_text(words), std::string(description));
    }

    // One font mark over the units, as txt2tags' expression for it would replace each match.
    std::vector<Unit> apply_font(const std::vector<Unit>& units, char mark,
                                 std::string_view markdown) {
        const auto is_mark = [&](std::size_t p) {
            return units[p].piece < 0 && units[p].byte == mark;
        };
        const auto is_blank = [&](std::size_t p) {
            return units[p].piece < 0 && is_space(units[p].byte);
        };
        std::vector<std::size_t> next(units.size() + 1, std::string_view::npos);
        for (std::size_t p = units.size(); p-- > 0;) {
            const bool closes =
                p >= 1 && p + 1 < units.size() && is_mark(p) && is_mark(p + 1) && !is_blank(p - 1);
            next[p] = closes ? p : next[p + 1];
        }
        // A line of marks, "--------------------", is a rule and never struck through.
        if (mark == '-' && std::ranges::all_of(units, [&](const Unit& unit) {
                return unit.piece < 0 && (unit.byte == '-' || is_space(unit.byte));
            })) {
            return units;
        }
        const std::string open_text(m_output == Output::Plain ? "" : markdown);
        std::vector<Unit> out;
        out.reserve(units.size());
        std::size_t i = 0;
        while (i < units.size()) {
            if (i + 3 < units.size() && is_mark(i) && is_mark(i + 1) && !is_blank(i + 2) &&
                next[i + 3] != std::string_view::npos) {
                std::size_t run_end = next[i + 3];
                while (run_end < units.size() && is_mark(run_end)) {
                    ++run_end;
                }
                out.push_back({.byte = 0, .piece = add_piece(open_text, "")});
                out.insert(out.end(), units.begin() + static_cast<std::ptrdiff_t>(i + 2),
                           units.begin() + static_cast<std::ptrdiff_t>(run_end - 2));
                out.push_back({.byte = 0, .piece = add_piece(open_text, "")});
                i = run_end;
                continue;
            }
            out.push_back(units[i]);
            ++i;
        }
        return out;
    }

    std::vector<Part> assemble(const std::vector<Unit>& units) const {
        std::vector<Part> parts(1);
        for (const Unit& unit : units) {
            if (unit.piece < 0) {
                parts.back().text.push_back(unit.byte);
                continue;
            }
            const Piece& piece = m_pieces[static_cast<std::size_t>(unit.piece)];
            if (m_output == Output::Plain) {
                parts.back().text += piece.plain;
            } else if (piece.photo && m_output == Output::Markdown) {
                parts.push_back({.text = piece.markdown, .photo = true});
                parts.push_back({});
            } else {
                parts.back().text += piece.markdown;
            }
        }
        // The words around a photo lose the spaces that stood between them and it.
        std::vector<Part> kept;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            Part& part = parts[i];
            if (!part.photo && parts.size() > 1) {
                std::string_view text = part.text;
                if (i + 1 < parts.size()) {
                    text = trimmed_right(text);
                }
                if (i > 0) {
                    while (!text.empty() && is_space(text.front())) {
                        text.remove_prefix(1);
                    }
                }
                if (text.empty()) {
                    continue;
                }
                part.text = std::string(text);
            }
            kept.push_back(std::move(part));
        }
        if (kept.empty()) {
            kept.push_back({});
        }
        return kept;
    }

    Output m_output;
    const PhotoLookup* m_photo_id;
    std::vector<Piece> m_pieces;
    bool m_had_photo_link = false;
};

// ---- Lines ---------------------------------------------------------------------------------

struct Heading {
    int level = 0;
    std::string_view words;
};

// `^ *(={1,5})([^=](|.*[^=]))\1(\[[\w-]*\])?\s*$`, and the same with "+" for a numbered one.
std::optional<Heading> heading_of(std::string_view line) {
    std::string_view rest = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    rest = trimmed_right(rest);
    if (rest.empty() || (rest.front() != '=' && rest.front() != '+')) {
        return std::nullopt;
    }
    const char mark = rest.front();
    const std::size_t level = std::min(rest.find_first_not_of(mark), rest.size());
    if (level > 5 || level == rest.size()) {
        return std::nullopt;
    }
    if (rest.ends_with(']')) {
        const auto open = rest.rfind('[');
        const std::string_view label =
            open == std::string_view::npos ? std::string_view{} : rest.substr(open + 1);
        if (open != std::string_view::npos &&
            std::ranges::all_of(label.substr(0, label.size() - 1),
                                [](char c) { return is_ascii_alnum(c) || c == '_' || c == '-'; })) {
            rest = rest.substr(0, open);
        }
    }
    const std::size_t closing =
        rest.size() - std::min(rest.find_last_not_of(mark) + 1, rest.size());
    if (closing != level || rest.size() < 2 * level + 1) {
        return std::nullopt;
    }
    return Heading{.level = static_cast<int>(level),
                   .words = trimmed(rest.substr(level, rest.size() - 2 * level))};
}

std::size_t leading_spaces(std::string_view line) {
    return std::min(line.find_first_not_of(' '), line.size());
}

// `^( *)([-+]) (?=[^ ])`: a list item, with the number of spaces before it.
std::optional<std::pair<std::size_t, char>> list_item(std::string_view line) {
    const std::size_t indent = leading_spaces(line);
    if (indent + 2 < line.size() && (line[indent] == '-' || line[indent] == '+') &&
        line[indent + 1] == ' ' && line[indent + 2] != ' ') {
        return std::pair{indent, line[indent]};
    }
    return std::nullopt;
}

// `^( *)([-+:])\s*$`: an empty item, which closes the lists open.
bool closes_list(std::string_view line) {
    const std::string_view rest = line.substr(leading_spaces(line));
    return !rest.empty() && (rest.front() == '-' || rest.front() == '+' || rest.front() == ':') &&
           trimmed(rest.substr(1)).empty();
}

// `^(\s*)([_=-]{20,})\s*$`
bool is_bar(std::string_view line) {
    const std::string_view rest = trimmed(line);
    return rest.size() >= 20 && rest.find_first_not_of("_=-") == std::string_view::npos;
}

bool is_table_row(std::string_view line) {
    const std::string_view rest = line.substr(leading_spaces(line));
    return rest.starts_with("| ") || rest.starts_with("|| ");
}

enum class BlockKind { Verbatim, Raw, Tagged, Comment };

// The lines that open and close each block, "```", "\"\"\"", "'''" and "%%%" alone.
std::optional<BlockKind> block_mark(std::string_view line) {
    const std::string_view rest = trimmed_right(line);
    if (rest == "```") {
        return BlockKind::Verbatim;
    }
    if (rest == R"(""")") {
        return BlockKind::Raw;
    }
    if (rest == "'''") {
        return BlockKind::Tagged;
    }
    if (rest == "%%%") {
        return BlockKind::Comment;
    }
    return std::nullopt;
}

// "``` words", "\"\"\" words", "''' words": a block of one line.
std::optional<std::string_view> one_line_block(std::string_view line) {
    for (const std::string_view mark : {"``` ", R"(""" )", "''' "}) {
        if (line.starts_with(mark) && line.size() > mark.size()) {
            return line.substr(mark.size());
        }
    }
    return std::nullopt;
}

// A backslash before what would start a block in Markdown but was words in txt2tags: a heading's
// "#", a fence, a line of marks (a rule, or a heading's underline), a list's or a quote's mark.
std::string guard_line_start(std::string_view content) {
    const std::size_t start = std::min(content.find_first_not_of(" \t"), content.size());
    const std::string_view rest = content.substr(start);
    if (rest.empty()) {
        return std::string(content);
    }
    const auto ends_mark = [&](std::size_t length) {
        return length == rest.size() || rest[length] == ' ' || rest[length] == '\t';
    };
    bool guard = false;
    const std::size_t numbers = std::min(rest.find_first_not_of("0123456789"), rest.size());
    if (rest.front() == '#') {
        const std::size_t hashes = std::min(rest.find_first_not_of('#'), rest.size());
        guard = hashes <= 6 && ends_mark(hashes);
    } else if (rest.starts_with("```") || rest.starts_with("~~~") || rest.front() == '>') {
        guard = true;
    } else if (std::string_view("=-*_+").find(rest.front()) != std::string_view::npos) {
        const char mark = rest.front();
        const bool list_mark = mark == '-' || mark == '*' || mark == '+';
        guard = (list_mark && ends_mark(1)) || std::ranges::all_of(rest, [&](char c) {
                    return c == mark || c == ' ' || c == '\t';
                });
    } else if (numbers > 0 && numbers <= 9 && numbers < rest.size() &&
               (rest[numbers] == '.' || rest[numbers] == ')') && ends_mark(numbers + 1)) {
        // "2024. That year" is a sentence, not the start of a numbered list.
        return std::string(content.substr(0, start + numbers)) + "\\" +
               std::string(rest.substr(numbers));
    }
    if (!guard) {
        return std::string(content);
    }
    return std::string(content.substr(0, start)) + "\\" + std::string(rest);
}

std::string_view without_line_break(std::string_view line) {
    // `\\` at the end of a line asks for a break there, which the diary keeps anyway.
    const std::string_view rest = trimmed_right(line);
    return rest.ends_with("\\\\") ? rest.substr(0, rest.size() - 2) : line;
}

// The lines of a text, one at a time, without a copy of them all.
class Lines {
  public:
    explicit Lines(std::string_view text) : m_text(text) {}

    [[nodiscard]] bool done() const { return m_at > m_text.size(); }

    // The line at the cursor, without its "\r\n" or "\n".
    [[nodiscard]] std::string_view peek() const {
        const std::size_t end = std::min(m_text.find('\n', m_at), m_text.size());
        std::string_view line = m_text.substr(m_at, end - m_at);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        return line;
    }

    std::string_view next() {
        const std::string_view line = peek();
        m_at = std::min(m_text.find('\n', m_at), m_text.size()) + 1;
        return line;
    }

  private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// Past this length a line keeps its marks as typed: converting it would take memory many times
// its size, and the diary shows so long an entry as typed anyway.
constexpr std::size_t longest_converted_line = std::size_t{1} << 20U;

class Document {
  public:
    explicit Document(const PhotoLookup& photo_id)
        : m_inline(Output::Markdown, &photo_id), m_cells(Output::Cell, &photo_id) {}

    std::string convert(std::string_view text) {
        Lines lines(text);
        while (!lines.done()) {
            convert_next(lines);
        }
        const auto last = m_out.find_last_not_of(" \t\n");
        m_out.resize(last == std::string::npos ? 0 : last + 1);
        return std::move(m_out);
    }

  private:
    struct OpenList {
        std::size_t source_indent;
        std::size_t indent;
        std::size_t content;
    };

    void emit(std::string_view line) {
        if (m_started) {
            m_out.push_back('\n');
        }
        m_started = true;
        m_out.append(line);
        m_last_blank = trimmed(line).empty();
    }

    void blank_before() {
        if (m_started && !m_last_blank) {
            emit("");
        }
    }

    // The line's words, then each photo on a line of its own: the first line after `first`,
    // the others after `rest`.
    void emit_parts(std::string_view line, std::string_view first, std::string_view rest,
                    bool guard) {
        if (line.size() > longest_converted_line) {
            emit(std::string(first) + std::string(line));
            return;
        }
        const auto parts = m_inline.convert(line);
        bool at_first = true;
        for (const auto& part : parts) {
            const std::string text = guard && !part.photo ? guard_line_start(part.text) : part.text;
            emit(std::string(at_first ? first : rest) + text);
            at_first = false;
        }
    }

    // A block's lines in a code fence longer than any run of backticks that starts one of them.
    void emit_fenced(Lines& lines, BlockKind kind) {
        // A first pass finds the fence, a second writes the lines.
        Lines scan = lines;
        std::size_t longest = 2;
        while (!scan.done() && block_mark(scan.peek()) != kind) {
            const std::string_view line = scan.next();
            const std::string_view rest = line.substr(leading_spaces(line));
            longest = std::max(longest, std::min(rest.find_first_not_of('`'), rest.size()));
        }
        const std::string fence(longest + 1, '`');
        emit(fence);
        while (!lines.done() && block_mark(lines.peek()) != kind) {
            emit(lines.next());
        }
        if (!lines.done()) {
            lines.next();
        }
        emit(fence);
    }

    void emit_one_line_fenced(std::string_view body) {
        const std::string_view rest = body.substr(leading_spaces(body));
        const std::string fence(
            std::max<std::size_t>(2, std::min(rest.find_first_not_of('`'), rest.size())) + 1, '`');
        emit(fence);
        emit(body);
        emit(fence);
    }

    void convert_next(Lines& lines) {
        const std::string_view raw_line = lines.next();
        if (const auto kind = block_mark(raw_line)) {
            m_lists.clear();
            emit_fenced(lines, *kind);
            return;
        }
        if (const auto body = one_line_block(raw_line)) {
            m_lists.clear();
            emit_one_line_fenced(*body);
            return;
        }
        const std::string_view line = without_line_break(raw_line);
        if (trimmed(line).empty()) {
            // Two blank lines close the lists, as in txt2tags.
            if (m_started && m_last_blank) {
                m_lists.clear();
            }
            emit("");
            return;
        }
        if (const auto heading = heading_of(line)) {
            m_lists.clear();
            emit_parts(heading->words,
                       std::string(static_cast<std::size_t>(heading->level), '#') + " ", "", false);
            return;
        }
        if (is_bar(line)) {
            m_lists.clear();
            blank_before();
            emit("---");
            return;
        }
        if (closes_list(line)) {
            m_lists.clear();
            blank_before();
            return;
        }
        if (is_table_row(line)) {
            m_lists.clear();
            emit_table(line, lines);
            return;
        }
        if (line.starts_with('\t')) {
            m_lists.clear();
            const std::size_t depth = std::min(line.find_first_not_of('\t'), line.size());
            std::string quote;
            for (std::size_t n = 0; n < depth; ++n) {
                quote += "> ";
            }
            emit_parts(line.substr(depth), quote, quote, true);
            return;
        }
        if (const auto item = list_item(line)) {
            emit_item(line, item->first, item->second);
            return;
        }
        emit_parts(line, "", "", true);
    }

    // Markdown nests an item under another only when it is indented to the other's words, so
    // the indents are worked out again from how deep each item stands.
    void emit_item(std::string_view line, std::size_t source_indent, char marker) {
        while (!m_lists.empty() && m_lists.back().source_indent > source_indent) {
            m_lists.pop_back();
        }
        std::size_t indent = 0;
        if (!m_lists.empty() && m_lists.back().source_indent == source_indent) {
            indent = m_lists.back().indent;
            m_lists.pop_back();
        } else if (!m_lists.empty()) {
            indent = m_lists.back().content;
        }
        const std::string_view mark = marker == '+' ? "1. " : "- ";
        m_lists.push_back(
            {.source_indent = source_indent, .indent = indent, .content = indent + mark.size()});
        emit_parts(line.substr(source_indent + 2), std::string(indent, ' ') + std::string(mark),
                   std::string(indent + mark.size(), ' '), true);
    }

    std::vector<std::string> table_cells(std::string_view row) {
        std::string_view rest = row.substr(leading_spaces(row));
        rest.remove_prefix(rest.starts_with("||") ? 2 : 1);
        rest = trimmed_right(rest);
        while (rest.ends_with('|')) {
            rest.remove_suffix(1);
        }
        std::vector<std::string> cells;
        std::size_t start = 0;
        while (start <= rest.size()) {
            const std::size_t end = std::min(rest.find('|', start), rest.size());
            const std::string_view words = trimmed(rest.substr(start, end - start));
            std::string cell;
            if (words.size() > longest_converted_line) {
                cell = words;
            } else {
                for (const auto& part : m_cells.convert(words)) {
                    cell += part.text;
                }
            }
            std::string escaped;
            for (const char c : cell) {
                if (c == '|') {
                    escaped.push_back('\\');
                }
                escaped.push_back(c);
            }
            cells.push_back(std::move(escaped));
            start = end + 1;
        }
        return cells;
    }

    // A table takes its columns from its first row, which becomes its head, as Markdown needs
    // one; a row with more cells than that keeps the rest in its last.
    void emit_table(std::string_view first, Lines& lines) {
        blank_before();
        std::vector<std::string> head = table_cells(first);
        const std::size_t columns = head.size();
        const auto write_row = [&](std::vector<std::string> row) {
            for (std::size_t extra = columns; extra < row.size(); ++extra) {
                row[columns - 1] += " \\| " + row[extra];
            }
            row.resize(columns);
            std::string line = "|";
            for (const std::string& cell : row) {
                line += " " + cell + " |";
            }
            emit(line);
        };
        write_row(std::move(head));
        std::string rule = "|";
        for (std::size_t c = 0; c < columns; ++c) {
            rule += " --- |";
        }
        emit(rule);
        while (!lines.done() && is_table_row(lines.peek())) {
            write_row(table_cells(lines.next()));
        }
        emit("");
    }

    LineConverter m_inline;
    LineConverter m_cells;
    std::vector<OpenList> m_lists;
    std::string m_out;
    bool m_started = false;
    bool m_last_blank = false;
};

bool photo_ending(std::string_view path) {
    constexpr std::array<std::string_view, 7> endings{".jpg", ".jpeg", ".png", ".webp",
                                                      ".gif", ".heic", ".heif"};
    return std::ranges::any_of(endings, [&](std::string_view ending) {
        return path.size() > ending.size() &&
               starts_with_folded(path.substr(path.size() - ending.size()), ending);
    });
}

std::optional<std::string> heading_title(std::string_view line) {
    const auto heading = heading_of(without_line_break(line));
    if (!heading || heading->words.size() > longest_converted_line) {
        return std::nullopt;
    }
    LineConverter plain(Output::Plain, nullptr);
    auto parts = plain.convert(heading->words);
    if (plain.had_photo_link()) {
        return std::nullopt;
    }
    return std::string(trimmed(parts.front().text));
}

}  // namespace
}  // namespace txt2tags_markup

bool is_photo_path(std::string_view path) {
    return txt2tags_markup::photo_ending(path);
}

std::string txt2tags_to_markdown(std::string_view text, const PhotoLookup& photo_id) {
    return txt2tags_markup::Document(photo_id).convert(text);
}

std::optional<std::string> txt2tags_heading_title(std::string_view line) {
    return txt2tags_markup::heading_title(line);
}

}  // namespace quillnest
