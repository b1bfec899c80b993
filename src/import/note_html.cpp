#include "import/note_html.hpp"

#include "base/utf8.hpp"
#include "import/journal_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace quillnest {

namespace {

enum class NoteForm { Markdown, Line };

constexpr std::string_view note_blanks = " \t";

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Writes the note's text as it is read, holding back what only counts once more text follows:
// line breaks (so that none are left at the end and a tag's break and a typed one are not both
// written), blanks (so that a closing mark touches the text it closes, as Markdown needs) and
// opening marks (so that they touch the text they open, and vanish when none follows).
class NoteWriter {
  public:
    explicit NoteWriter(NoteForm form) : m_form(form) {}

    // A run of text without line breaks.
    void text(std::string_view run) {
        if (m_form == NoteForm::Line) {
            if (!run.empty()) {
                write_breaks();
                m_out.append(run);
            }
            return;
        }
        if (m_after_item) {
            // The blanks after "- " would only push the item's text aside.
            const std::size_t first = run.find_first_not_of(note_blanks);
            run.remove_prefix(first == std::string_view::npos ? run.size() : first);
        }
        const std::size_t last = run.find_last_not_of(note_blanks);
        if (last == std::string_view::npos) {
            m_blanks.append(run);
            return;
        }
        const std::size_t first = run.find_first_not_of(note_blanks);
        write_breaks();
        // Blanks before the note's first text would only push it aside.
        if (!m_out.empty()) {
            m_out.append(m_blanks);
            m_out.append(run.substr(0, first));
        }
        m_blanks.clear();
        m_out.append(m_marks);
        m_marks.clear();
        m_out.append(run.substr(first, last + 1 - first));
        m_blanks.append(run.substr(last + 1));
        m_after_item = false;
    }

    void typed_break() {
        ++m_typed_breaks;
        m_blanks.clear();
    }
    void line_break() {
        ++m_tag_breaks;
        m_blanks.clear();
    }
    void at_least(std::size_t breaks) {
        m_tag_breaks = std::max(m_tag_breaks, breaks);
        m_blanks.clear();
    }

    void item() {
        at_least(1);
        if (m_form == NoteForm::Markdown) {
            write_breaks();
            m_out.append("- ");
            m_after_item = true;
        }
    }

    void open_mark(std::string_view mark) {
        if (m_form == NoteForm::Markdown) {
            m_marks.append(mark);
        }
    }
    void close_mark(std::string_view mark) {
        if (m_form == NoteForm::Line) {
            return;
        }
        if (m_marks.ends_with(mark)) {
            // Opened and closed around no text: neither is written.
            m_marks.resize(m_marks.size() - mark.size());
        } else if (!m_out.empty()) {
            m_out.append(mark);
        }
    }

    std::string finish() && {
        if (m_form == NoteForm::Line) {
            const std::size_t last = m_out.find_last_not_of(note_blanks);
            m_out.resize(last == std::string::npos ? 0 : last + 1);
            const std::size_t first = m_out.find_first_not_of(note_blanks);
            m_out.erase(0, first == std::string::npos ? m_out.size() : first);
        }
        return std::move(m_out);
    }

  private:
    void write_breaks() {
        const std::size_t breaks = std::max(m_tag_breaks, m_typed_breaks);
        m_tag_breaks = 0;
        m_typed_breaks = 0;
        if (breaks == 0 || m_out.empty()) {
            return;
        }
        m_after_item = false;
        if (m_form == NoteForm::Line) {
            if (m_out.back() != ' ') {
                m_out.push_back(' ');
            }
            return;
        }
        m_out.append(breaks, '\n');
    }

    NoteForm m_form;
    std::string m_out;
    std::string m_blanks;
    std::string m_marks;
    std::size_t m_tag_breaks = 0;
    std::size_t m_typed_breaks = 0;
    bool m_after_item = false;
};

void write_note_tag(std::string_view inside, NoteWriter& writer) {
    const bool closing = inside.starts_with('/');
    if (closing) {
        inside.remove_prefix(1);
    }
    std::string name;
    for (const char c : inside) {
        if (!is_ascii_letter(c) && !is_ascii_digit(c)) {
            break;
        }
        name.push_back(static_cast<char>(c | 0x20));
        // No tag this reads has a longer name.
        if (name.size() > 8) {
            return;
        }
    }
    if (name == "br") {
        writer.line_break();
    } else if (name == "p" || name == "div") {
        writer.at_least(2);
    } else if (name == "li") {
        if (closing) {
            writer.at_least(1);
        } else {
            writer.item();
        }
    } else if (name == "ul" || name == "ol") {
        // The text after a list is a paragraph of its own, not more of its last item.
        if (closing) {
            writer.at_least(2);
        }
    } else if (name == "b" || name == "strong" || name == "i" || name == "em") {
        const std::string_view mark = name == "b" || name == "strong" ? "**" : "*";
        if (closing) {
            writer.close_mark(mark);
        } else {
            writer.open_mark(mark);
        }
    }
}

// The character of `&name;` or `&#NNN;`/`&#xHH;`, nothing for an entity this does not know (its
// text stays as written), and an empty text for a code point that no text may hold.
std::optional<std::string> note_entity(std::string_view name) {
    constexpr std::array<std::pair<std::string_view, std::string_view>, 6> named = {{
        {"amp", "&"},
        {"lt", "<"},
        {"gt", ">"},
        {"quot", "\""},
        {"apos", "'"},
        {"nbsp", " "},
    }};
    for (const auto& [known, text] : named) {
        if (name == known) {
            return std::string(text);
        }
    }
    if (!name.starts_with('#') || name.size() < 2) {
        return std::nullopt;
    }
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        unsigned digit = 0;
        if (is_ascii_digit(c)) {
            digit = static_cast<unsigned>(c - '0');
        } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
            digit = static_cast<unsigned>((c | 0x20) - 'a' + 10);
        } else {
            return std::nullopt;
        }
        // Held just past the last code point, so that no number of digits wraps around to one.
        value = std::min<std::uint64_t>(value * (hex ? 16 : 10) + digit, 0x110000);
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
        return std::string();
    }
    std::string bytes;
    append_utf8(bytes, static_cast<char32_t>(value));
    return bytes;
}

std::string note_text(std::string_view html, NoteForm form) {
    // The longest entity read: a number of many digits is read whole, to be dropped.
    constexpr std::size_t longest_entity = 32;
    NoteWriter writer(form);
    // Set once a '<' finds no '>' after it, so that no later '<' searches the rest again.
    bool tags_ended = false;
    std::size_t at = 0;
    while (at < html.size()) {
        const std::size_t special = html.find_first_of("<&\r\n", at);
        if (special == std::string_view::npos) {
            writer.text(html.substr(at));
            break;
        }
        writer.text(html.substr(at, special - at));
        at = special;
        const char c = html[at];
        const char next = at + 1 < html.size() ? html[at + 1] : '\0';
        if (c == '\n' || c == '\r') {
            writer.typed_break();
            at += c == '\r' && next == '\n' ? 2 : 1;
            continue;
        }
        if (c == '&') {
            const std::size_t semicolon = html.substr(at + 1, longest_entity).find(';');
            const auto decoded = semicolon == std::string_view::npos
                                     ? std::nullopt
                                     : note_entity(html.substr(at + 1, semicolon));
            if (!decoded) {
                writer.text("&");
                ++at;
                continue;
            }
            if (*decoded == "\n" || *decoded == "\r") {
                writer.typed_break();
            } else {
                writer.text(*decoded);
            }
            at += semicolon + 2;
            continue;
        }
        const bool opens_tag = is_ascii_letter(next) || next == '/' || next == '!' || next == '?';
        const std::size_t close =
            opens_tag && !tags_ended ? html.find('>', at + 1) : std::string_view::npos;
        if (close == std::string_view::npos) {
            tags_ended = tags_ended || opens_tag;
            writer.text("<");
            ++at;
            continue;
        }
        write_note_tag(html.substr(at + 1, close - at - 1), writer);
        at = close + 1;
    }
    return std::move(writer).finish();
}

}  // namespace

std::string note_markdown(std::string_view html) {
    return note_text(html, NoteForm::Markdown);
}

std::string note_line(std::string_view html) {
    return note_text(html, NoteForm::Line);
}

}  // namespace quillnest
