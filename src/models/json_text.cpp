/*
 * Writes diary entries as JSON text directly, without building a JSON tree. EntryListWriter makes
 * a compact array and ExportWriter an indented document; both build one entry at a time in m_entry
 * and append it to a PieceText, which holds the growing text in chunks. The opening bracket comes
 * with the first entry, so finish() must be called last to close the text, or to write the whole
 * empty form.
 */
#include "models/json_text.hpp"

#include "models/large_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace quillnest {

namespace {

// What each byte turns into inside a JSON string; an empty entry means the byte stays.
constexpr std::array<std::string_view, 256> escapes = [] {
    // Built during compilation, so an index outside the table would fail to compile.
    std::array<std::string_view, 256> table{};
    constexpr std::array<std::string_view, 32> controls{
        "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
        "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
        "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
        "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f",
    };
    for (std::size_t byte = 0; byte < controls.size(); ++byte) {
        table.at(byte) = controls.at(byte);
    }
    // Bytes from 0x80 up keep empty entries, so UTF-8 text passes through unchanged.
    table.at('"') = "\\\"";
    table.at('\\') = "\\\\";
    return table;
}();

using Member = std::pair<std::string_view, std::string_view DiaryEntryView::*>;

// The record's own order, as the page receives an entry.
constexpr std::array<Member, 9> record_order{{
    {"id", &DiaryEntryView::id},
    {"title", &DiaryEntryView::title},
    {"content", &DiaryEntryView::content},
    {"mood", &DiaryEntryView::mood},
    {"weather", &DiaryEntryView::weather},
    {"tags", &DiaryEntryView::tags},
    {"date", &DiaryEntryView::date},
    {"created_at", &DiaryEntryView::created_at},
    {"updated_at", &DiaryEntryView::updated_at},
}};

// Sorted by name, as the export document lists them.
constexpr std::array<Member, 9> name_order{{
    {"content", &DiaryEntryView::content},
    {"created_at", &DiaryEntryView::created_at},
    {"date", &DiaryEntryView::date},
    {"id", &DiaryEntryView::id},
    {"mood", &DiaryEntryView::mood},
    {"tags", &DiaryEntryView::tags},
    {"title", &DiaryEntryView::title},
    {"updated_at", &DiaryEntryView::updated_at},
    {"weather", &DiaryEntryView::weather},
}};

}  // namespace

namespace {

void append_escaped(std::string& out, std::string_view text) {
    // Start of the bytes not yet copied; plain runs are appended whole. For a"b, the quote at 1
    // flushes "a", adds the escape and moves the start to 2, and the append after the loop brings
    // "b".
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // char may be signed: without the cast, a byte above 0x7F could become a huge index and
        // at() would throw.
        const std::string_view escape = escapes.at(static_cast<unsigned char>(text[i]));
        if (!escape.empty()) {
            out.append(text.substr(run_start, i - run_start));
            out += escape;
            run_start = i + 1;
        }
    }
    out.append(text.substr(run_start));
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    append_escaped(out, text);
    out += '"';
}

void append_json_string(std::string& out, const PieceText& text) {
    out += '"';
    // Escaping looks at one byte at a time, so chunk borders may fall anywhere, and the result
    // equals escaping the joined text.
    for (const std::string& chunk : text.chunks()) {
        append_escaped(out, chunk);
    }
    out += '"';
}

void PieceText::append(std::string_view piece) {
    // Below the allocator's default mmap threshold, so chunks come from the heap and are reused
    // from one answer to the next.
    constexpr std::size_t chunk_size = std::size_t{64} * 1024;
    // A piece is never split. With 65,000 bytes held, a piece of 1,000 would pass 65,536 and opens
    // a new chunk; one larger than a chunk gets a chunk of its own size. Reserving up front means
    // that filling a chunk does not move its bytes.
    if (m_chunks.empty() || m_chunks.back().size() + piece.size() > chunk_size) {
        m_chunks.emplace_back().reserve(std::max(chunk_size, piece.size()));
    }
    m_chunks.back() += piece;
}

std::size_t PieceText::size() const {
    std::size_t size = 0;
    for (const std::string& chunk : m_chunks) {
        size += chunk.size();
    }
    return size;
}

std::string PieceText::join() && {
    // The total is summed first, so the chunks are copied into a string requested at full length.
    std::string text = text_with_room(size());
    for (const std::string& chunk : m_chunks) {
        text += chunk;
    }
    return text;
}

void append_json(std::string& out, const DiaryEntryView& entry) {
    // The first pass writes the opening brace in the separator's place, later ones a comma.
    char separator = '{';
    for (const auto& [name, member] : record_order) {
        out += separator;
        separator = ',';
        append_json_string(out, name);
        out += ':';
        append_json_string(out, entry.*member);
    }
    out += '}';
}

void EntryListWriter::add(const DiaryEntryView& entry) {
    // The buffer is a member so that its storage can serve the next entry too.
    m_entry.clear();
    m_entry += m_first ? '[' : ',';
    m_first = false;
    append_json(m_entry, entry);
    m_text.append(m_entry);
}

EntryListJson EntryListWriter::finish() && {
    // Without entries no opening bracket was written, so both are needed here.
    m_text.append(m_first ? "[]" : "]");
    return {std::move(m_text).join()};
}

void ExportWriter::add(const DiaryEntryView& entry) {
    m_entry.clear();
    m_entry += m_first ? "{\n  \"diary_entries\": [\n" : ",\n";
    m_first = false;
    m_entry += "    {\n";
    for (const auto& [name, member] : name_order) {
        // Names in the table are unique, so this holds for all but the first member and puts the
        // comma between members.
        if (name != name_order.front().first) {
            m_entry += ",\n";
        }
        m_entry += "      ";
        append_json_string(m_entry, name);
        m_entry += ": ";
        append_json_string(m_entry, entry.*member);
    }
    m_entry += "\n    }";
    m_text.append(m_entry);
}

PieceText ExportWriter::finish() && {
    // The text is moved out, so the writer is spent after this call.
    m_text.append(m_first ? "{\n  \"diary_entries\": []\n}" : "\n  ]\n}");
    return std::move(m_text);
}

}  // namespace quillnest
