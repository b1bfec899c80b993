#include "import/markdown_escapes.hpp"

#include "import/journal_text.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace quillnest {

namespace {

constexpr std::string_view always_kept = "\\`*_[]<|~&";

// The end of a line's text, before a carriage return of a line ended "\r\n".
bool is_end(std::string_view line, std::size_t at) {
    return at >= line.size() || (line[at] == '\r' && at + 1 == line.size());
}

bool is_punctuation(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

// Where the line's own text begins, past its indent, quote marks and list markers: the place
// where a mark can still start a block.
std::size_t block_start(std::string_view line) {
    constexpr std::size_t longest_number = 9;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && is_blank(line[at])) {
            ++at;
        }
        if (at >= line.size()) {
            return at;
        }
        const char c = line[at];
        if (c == '>') {
            ++at;
            continue;
        }
        if ((c == '-' || c == '+' || c == '*') && at + 1 < line.size() && is_blank(line[at + 1])) {
            at += 2;
            continue;
        }
        std::size_t digits = 0;
        while (at + digits < line.size() && digits <= longest_number &&
               is_ascii_digit(line[at + digits])) {
            ++digits;
        }
        const std::size_t mark = at + digits;
        if (digits >= 1 && digits <= longest_number && mark + 1 < line.size() &&
            (line[mark] == '.' || line[mark] == ')') && is_blank(line[mark + 1])) {
            at = mark + 2;
            continue;
        }
        return at;
    }
}

struct Fence {
    char mark;
    std::size_t length;
    // Where the fence's marks end on its line.
    std::size_t end;
};

// A line that opens or closes a fenced code block, and its fence.
std::optional<Fence> fence_of(std::string_view line) {
    const std::size_t at = block_start(line);
    if (at >= line.size() || (line[at] != '`' && line[at] != '~')) {
        return std::nullopt;
    }
    const char mark = line[at];
    std::size_t length = 0;
    while (at + length < line.size() && line[at + length] == mark) {
        ++length;
    }
    // A backtick fence's info text has no backticks; with one, the line is a code span.
    if (length < 3 ||
        (mark == '`' && line.substr(at + length).find('`') != std::string_view::npos)) {
        return std::nullopt;
    }
    return Fence{.mark = mark, .length = length, .end = at + length};
}

bool closes(const Fence& open, std::string_view line) {
    const auto fence = fence_of(line);
    if (!fence || fence->mark != open.mark || fence->length < open.length) {
        return false;
    }
    return line.find_first_not_of(" \t\r", fence->end) == std::string_view::npos;
}

// Whether the escape of `line[at + 1]` at `at` keeps its backslash; `start` is where the line's
// blocks begin.
bool keeps_escape(std::string_view line, std::size_t at, std::size_t start) {
    const char c = line[at + 1];
    const std::size_t next = at + 2;
    const bool followed_by_text =
        !is_end(line, next) && !is_blank(line[next]) && !is_punctuation(line[next]);
    const bool ends_word = is_end(line, next) || is_blank(line[next]);
    if (always_kept.find(c) != std::string_view::npos) {
        return true;
    }
    if (c == '!' && next < line.size() && line[next] == '[') {
        return true;
    }
    if (c == '(' && at > 0 && line[at - 1] == ']' && (at < 2 || line[at - 2] != '\\')) {
        return true;
    }
    if (at == start) {
        return c == '#' || c == '>' || c == '=' || ((c == '-' || c == '+') && !followed_by_text);
    }
    if ((c == '.' || c == ')') && ends_word && at > start && at - start <= 9) {
        for (std::size_t i = start; i < at; ++i) {
            if (!is_ascii_digit(line[i])) {
                return false;
            }
        }
        return true;
    }
    return false;
}

// The runs of backticks on a line, by their length, each run's start in order: a code span
// closes at the next run as long as the one that opened it. Found once a line, so that a line of
// many unmatched runs costs no more than one pass.
std::map<std::size_t, std::vector<std::size_t>> backtick_runs(std::string_view line) {
    std::map<std::size_t, std::vector<std::size_t>> runs;
    std::size_t at = line.find('`');
    while (at != std::string_view::npos) {
        const std::size_t end = std::min(line.find_first_not_of('`', at), line.size());
        runs[end - at].push_back(at);
        at = line.find('`', end);
    }
    return runs;
}

void append_line(std::string& out, std::string_view line) {
    const std::size_t start = block_start(line);
    std::optional<std::map<std::size_t, std::vector<std::size_t>>> runs;
    std::size_t i = 0;
    while (i < line.size()) {
        // Text up to the next backslash or backtick goes over as it is, in one piece.
        std::size_t plain = i;
        while (plain < line.size() && line[plain] != '\\' && line[plain] != '`') {
            ++plain;
        }
        out.append(line.substr(i, plain - i));
        i = plain;
        if (i >= line.size()) {
            break;
        }
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size() && is_punctuation(line[i + 1])) {
            if (keeps_escape(line, i, start)) {
                out.push_back(c);
            }
            out.push_back(line[i + 1]);
            i += 2;
            continue;
        }
        if (c == '`') {
            std::size_t run = 0;
            while (i + run < line.size() && line[i + run] == '`') {
                ++run;
            }
            if (!runs) {
                runs = backtick_runs(line);
            }
            std::size_t end = i + run;
            if (const auto same = runs->find(run); same != runs->end()) {
                const auto close = std::ranges::lower_bound(same->second, i + run);
                if (close != same->second.end()) {
                    end = *close + run;
                }
            }
            out.append(line.substr(i, end - i));
            i = end;
            continue;
        }
        out.push_back(c);
        ++i;
    }
}

}  // namespace

std::string without_needless_escapes(std::string_view markdown) {
    std::string out;
    out.reserve(markdown.size());
    std::optional<Fence> fence;
    std::size_t at = 0;
    while (at < markdown.size()) {
        const std::size_t newline = markdown.find('\n', at);
        const std::size_t end = newline == std::string_view::npos ? markdown.size() : newline;
        const std::string_view line = markdown.substr(at, end - at);
        if (fence) {
            out.append(line);
            if (closes(*fence, line)) {
                fence.reset();
            }
        } else if (const auto opened = fence_of(line)) {
            fence = opened;
            out.append(line);
        } else {
            append_line(out, line);
        }
        if (newline != std::string_view::npos) {
            out.push_back('\n');
        }
        at = end + 1;
    }
    return out;
}

std::string without_escapes(std::string_view markdown) {
    std::string out;
    out.reserve(markdown.size());
    for (std::size_t i = 0; i < markdown.size(); ++i) {
        if (markdown[i] == '\\' && i + 1 < markdown.size() && is_punctuation(markdown[i + 1])) {
            ++i;
        }
        out.push_back(markdown[i]);
    }
    return out;
}

}  // namespace quillnest
