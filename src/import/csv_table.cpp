#include "import/csv_table.hpp"

#include "base/result.hpp"
#include "import/journal_entries.hpp"

#include <algorithm>

namespace quillnest {

namespace {

constexpr std::string_view csv_byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

CsvReader::CsvReader(std::string_view text, std::string_view file)
    : m_text(text), m_file(file), m_at(text.starts_with(csv_byte_order_mark) ? 3 : 0) {}

Decoded<bool> CsvReader::next(CsvRow& row) {
    if (m_at >= m_text.size()) {
        return false;
    }
    row.line = m_line;
    std::size_t count = 0;
    // Each turn reads one field and the separator after it.
    while (true) {
        if (count == csv_max_fields) {
            return std::unexpected(line_reason(
                m_file, row.line, "一行超过 " + std::to_string(csv_max_fields) + " 个字段"));
        }
        if (row.fields.size() == count) {
            row.fields.emplace_back();
        }
        std::string& field = row.fields[count];
        field.clear();
        ++count;
        const std::size_t field_line = m_line;
        auto append = [&](std::string_view piece) -> Decoded<void> {
            if (piece.size() > csv_max_field_bytes - field.size()) {
                return std::unexpected(
                    line_reason(m_file, field_line,
                                "字段超过 " + std::to_string(csv_max_field_bytes >> 20U) + " MB"));
            }
            field.append(piece);
            return {};
        };

        if (m_at < m_text.size() && m_text[m_at] == '"') {
            ++m_at;
            while (true) {
                // The search looks no further than the longest field, so that a field made to be
                // huge is refused after at most that many bytes.
                const std::string_view window =
                    m_text.substr(m_at, csv_max_field_bytes - field.size() + 1);
                const std::size_t quote = window.find('"');
                const std::string_view piece = window.substr(0, quote);
                TRY(append(piece));
                m_line += static_cast<std::size_t>(std::ranges::count(piece, '\n'));
                if (quote == std::string_view::npos) {
                    return std::unexpected(line_reason(m_file, field_line, "引号没有闭合"));
                }
                m_at += quote + 1;
                if (m_at < m_text.size() && m_text[m_at] == '"') {
                    TRY(append("\""));
                    ++m_at;
                    continue;
                }
                break;
            }
        }

        // An unquoted field, or what follows a closing quote, runs to the next separator.
        std::size_t end = m_text.find_first_of(",\n", m_at);
        if (end == std::string_view::npos) {
            end = m_text.size();
        }
        std::string_view piece = m_text.substr(m_at, end - m_at);
        // The carriage return of "\r\n", or of a text cut short after it.
        if ((end == m_text.size() || m_text[end] == '\n') && piece.ends_with('\r')) {
            piece.remove_suffix(1);
        }
        TRY(append(piece));
        m_at = end;
        if (m_at == m_text.size()) {
            break;
        }
        ++m_at;
        if (m_text[end] == '\n') {
            ++m_line;
            break;
        }
    }
    row.fields.resize(count);
    return true;
}

}  // namespace quillnest
