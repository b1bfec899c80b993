/*
 * Finds hashtags in diary text and lowers the case of text, working on whole code points instead
 * of bytes. The scan sorts each character into letter, digit, underscore or other, which decides
 * both where a tag may start and where it ends. Tags come back in lower case without their hash
 * sign, in the order found and with repeats kept. The case mapping is a small built-in one, so
 * results don't depend on the locale.
 */
#include "import/txt2tags_hashtags.hpp"

#include "base/utf8.hpp"
#include "import/journal_text.hpp"

#include <algorithm>
#include <span>

namespace quillnest {

// Its own namespace, so that its helpers never meet those of the files built beside it.
namespace txt2tags_hashtags_detail {
namespace {

// ---- Characters ----------------------------------------------------------------------------

enum class CharClass { Other, Letter, Digit, Underscore };

// Both ends belong to the range.
struct Range {
    char32_t first;
    char32_t last;
};

// Punctuation, symbols, spaces, marks and emoji outside ASCII: what the GTK diary's pattern does
// not count as part of a word. Every other character beyond ASCII counts as a letter, which is
// what it is in nearly every script a diary is written in.
constexpr std::array<Range, 29> not_word{{
    {0x0080, 0x00A9},       {0x00AB, 0x00B1},   {0x00B4, 0x00B4},   {0x00B6, 0x00B8},
    {0x00BB, 0x00BB},       {0x00BF, 0x00BF},   {0x00D7, 0x00D7},   {0x00F7, 0x00F7},
    {0x0300, 0x036F},       {0x2000, 0x206F},   {0x20A0, 0x20FF},   {0x2190, 0x2BFF},
    {0x2E00, 0x2E7F},       {0x3000, 0x3004},   {0x3008, 0x3020},   {0x3030, 0x3030},
    {0x303D, 0x303F},       {0xE000, 0xF8FF},   {0xFE00, 0xFE0F},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF0F},       {0xFF1A, 0xFF20},   {0xFF3B, 0xFF40},   {0xFF5B, 0xFF65},
    {0xFFF0, 0xFFFF},       {0x1F000, 0x1FAFF}, {0xE0000, 0xE007F}, {0xD800, 0xDFFF},
    {0x110000, 0xFFFFFFFF},
}};

// Decimal digits of the scripts beside ASCII's most often met.
constexpr std::array<Range, 19> digits{{
    {0x0660, 0x0669}, {0x06F0, 0x06F9}, {0x07C0, 0x07C9}, {0x0966, 0x096F}, {0x09E6, 0x09EF},
    {0x0A66, 0x0A6F}, {0x0AE6, 0x0AEF}, {0x0B66, 0x0B6F}, {0x0BE6, 0x0BEF}, {0x0C66, 0x0C6F},
    {0x0CE6, 0x0CEF}, {0x0D66, 0x0D6F}, {0x0E50, 0x0E59}, {0x0ED0, 0x0ED9}, {0x0F20, 0x0F29},
    {0x1040, 0x1049}, {0x17E0, 0x17E9}, {0x1810, 0x1819}, {0xFF10, 0xFF19},
}};

bool in_ranges(char32_t value, std::span<const Range> ranges) {
    return std::ranges::any_of(
        ranges, [&](const Range& range) { return value >= range.first && value <= range.last; });
}

// `not_word` is tested before `digits`, and whatever is in neither table is a letter. So 0xFF11
// falls between two `not_word` ranges and is found as a digit, while 0x4E2D is a letter.
CharClass classify(char32_t value) {
    if (value < 0x80) {
        if ((value >= 'a' && value <= 'z') || (value >= 'A' && value <= 'Z')) {
            return CharClass::Letter;
        }
        if (value >= '0' && value <= '9') {
            return CharClass::Digit;
        }
        return value == '_' ? CharClass::Underscore : CharClass::Other;
    }
    if (value == 0xFFFD || in_ranges(value, not_word)) {
        return CharClass::Other;
    }
    return in_ranges(value, digits) ? CharClass::Digit : CharClass::Letter;
}

// Maps one character to one character and returns those it has no rule for unchanged, so it can be
// applied twice without harm.
char32_t lower_case(char32_t value) {
    // For blocks where capitals and small letters alternate: the capital is the even one of a pair
    // in some and the odd one in others. So 0x100 becomes 0x101, and 0x139 becomes 0x13A, while
    // 0x101 is left alone.
    const auto odd_pair = [&](char32_t first, char32_t last, bool even_is_upper) {
        return value >= first && value <= last && ((value % 2 == 0) == even_is_upper);
    };
    // 0xD7 is the multiplication sign and 0x3A2 is unassigned; both sit among capitals but have no
    // small form.
    if ((value >= 'A' && value <= 'Z') || (value >= 0xC0 && value <= 0xDE && value != 0xD7) ||
        (value >= 0x391 && value <= 0x3A9 && value != 0x3A2) ||
        (value >= 0x410 && value <= 0x42F) || (value >= 0xFF21 && value <= 0xFF3A)) {
        return value + 0x20;
    }
    if (value >= 0x400 && value <= 0x40F) {
        return value + 0x50;
    }
    if (odd_pair(0x100, 0x12F, true) || odd_pair(0x132, 0x137, true) ||
        odd_pair(0x139, 0x148, false) || odd_pair(0x14A, 0x177, true) ||
        odd_pair(0x179, 0x17E, false) || odd_pair(0x460, 0x481, true) ||
        odd_pair(0x48A, 0x4BF, true) || odd_pair(0x4D0, 0x52F, true)) {
        return value + 1;
    }
    // Capitals whose small form lies at no regular distance: 0x388 + 37 is 0x3AD, and 0x38E + 63
    // is 0x3CD.
    switch (value) {
        case 0x178:
            return 0xFF;
        case 0x386:
            return 0x3AC;
        case 0x388:
        case 0x389:
        case 0x38A:
            return value + 37;
        case 0x38C:
            return 0x3CC;
        case 0x38E:
        case 0x38F:
            return value + 63;
        default:
            return value;
    }
}

std::string lowered_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const CodePoint here = code_point_at(text, i);
        // The length tells a broken byte from a real U+FFFD in the text, which takes three bytes
        // and is written back as itself.
        if (here.value == 0xFFFD && here.length == 1 &&
            static_cast<unsigned char>(text[i]) >= 0x80U) {
            // A byte that is not text stays as it was.
            out.push_back(text[i]);
        } else {
            append_utf8(out, lower_case(here.value));
        }
        i += here.length;
    }
    return out;
}

std::vector<std::string> hashtags_of(std::string_view text) {
    std::vector<std::string> tags;
    char32_t previous = 0;
    bool at_start = true;
    std::size_t i = 0;
    while (i < text.size()) {
        const CodePoint here = code_point_at(text, i);
        const bool hash = here.value == '#' || here.value == 0xFF03;
        // A hash inside a word, as in "a#b", starts no tag. Nor does one after "&", as in "&#39;",
        // or after another "#", as in "##title".
        const bool after_boundary = at_start || (classify(previous) == CharClass::Other &&
                                                 previous != '&' && previous != '#');
        at_start = false;
        previous = here.value;
        i += here.length;
        if (!hash || !after_boundary) {
            continue;
        }
        const std::string_view rest = text.substr(i);
        // Six hex digits right after the hash are taken for a colour such as "#ff0000". Only the
        // first six bytes count, so "#facade" is passed over too.
        const bool colour =
            rest.size() >= 6 && std::ranges::all_of(rest.substr(0, 6), [](char c) {
                return std::string_view("0123456789abcdefABCDEF").find(c) != std::string_view::npos;
            });
        // After a `continue` the scan goes on just past the hash, so the skipped word's characters
        // still update `previous`.
        if (colour || ascii_lowered(rest.substr(0, 7)) == "include") {
            continue;
        }
        std::size_t end = i;
        bool letter = false;
        char32_t last = previous;
        while (end < text.size()) {
            const CodePoint next = code_point_at(text, end);
            const CharClass kind = classify(next.value);
            if (kind == CharClass::Other) {
                break;
            }
            // A tag needs at least one letter: "#2024" gives none, "#2024trip" gives "2024trip".
            letter = letter || kind == CharClass::Letter;
            last = next.value;
            end += next.length;
        }
        if (end > i && letter) {
            tags.push_back(lowered_text(text.substr(i, end - i)));
            // The scan jumps over the tag, so `previous` must become its last character. In "#a#b"
            // the second hash then follows a letter, and only "a" is found.
            previous = last;
            i = end;
        }
    }
    return tags;
}

}  // namespace
}  // namespace txt2tags_hashtags_detail

std::vector<std::string> txt2tags_hashtags(std::string_view text) {
    return txt2tags_hashtags_detail::hashtags_of(text);
}

// Uses the same mapping as the tags, so a word lowered here can be compared directly with a found
// tag.
std::string lower_case_text(std::string_view text) {
    return txt2tags_hashtags_detail::lowered_text(text);
}

}  // namespace quillnest
