#pragma once

#include "base/decoded.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// The longest field read, after its quotes are undone: far beyond any note a person writes, and
// small enough that a table made to be large is refused before it is copied.
inline constexpr std::size_t csv_max_field_bytes = std::size_t{16} * 1024 * 1024;
// The most fields one row may have, so that a line of commas cannot cost more memory per byte
// than the text it came from.
inline constexpr std::size_t csv_max_fields = 4096;

// One row of a table: its fields with their quotes undone, and the line it starts on, counted
// from 1, for reasons.
struct CsvRow {
    std::size_t line = 1;
    std::vector<std::string> fields;
};

// A comma-separated table read one row at a time, so that only the row at hand is held beside
// the text. Fields are parted by ',' and rows end at "\n" or "\r\n"; a field that opens with '"'
// runs to the next '"' not doubled, and holds commas and line breaks. A byte-order mark at the
// start is passed over; a line break that ends the text starts no row. A '"' inside a field
// that did not open with one, and what follows a closing quote up to the next separator, are
// taken as written.
class CsvReader {
  public:
    // `file` names the table in reasons.
    CsvReader(std::string_view text, std::string_view file);

    // The next row into `row` (its strings' room is used again); false when the text has no
    // more rows. The reason names the file and the line of an unclosed quote, a field longer
    // than `csv_max_field_bytes` or a row of more than `csv_max_fields` fields.
    Decoded<bool> next(CsvRow& row);

  private:
    std::string_view m_text;
    std::string m_file;
    std::size_t m_at = 0;
    std::size_t m_line = 1;
};

}  // namespace quillnest
