#pragma once

#include "base/result.hpp"
#include "crypto/entry_cipher.hpp"
#include "db/statement.hpp"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// A column of a scan that holds sealed values, and the column name they are bound to.
struct SealedColumn {
    int index;
    std::string_view name;
};

// Reads rows of a diary that seals its entries, opening the sealed columns of each on a second
// thread while the statement is read, and hands the rows on in order. Column 0 of every row is
// the entry's id.
class SealedScan {
  public:
    using Row = std::span<const std::string>;

    SealedScan(EntryCipher& cipher, int columns, std::span<const SealedColumn> sealed)
        : m_cipher(cipher), m_columns(columns), m_sealed(sealed) {}

    // Hands every row of `rows` to `take` with each column's text, the sealed ones opened. The
    // answer is the first failure in row order: a column that is not text, a value that does not
    // open, or what `take` answers.
    Result<void> run(Statement& rows, const std::function<Result<void>(Row)>& take);

  private:
    using Batch = std::vector<std::vector<std::string>>;

    Result<void> read_row(const Statement& rows, std::vector<std::string>& row) const;
    // Fills the batch from the front with the next rows; `more` turns false at the end.
    Result<std::size_t> read_batch(Statement& rows, Batch& batch, bool& more) const;
    Result<void> open_rows(EntryCipher& cipher, Batch& batch, std::size_t from,
                           std::size_t to) const;

    EntryCipher& m_cipher;
    int m_columns;
    std::span<const SealedColumn> m_sealed;
};

// The length SQLite's LENGTH() gives a text: its characters before the first NUL, a character
// being a byte that does not continue one begun by a lead byte.
std::int64_t sqlite_text_length(std::string_view text);

}  // namespace quillnest
