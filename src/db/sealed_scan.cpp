#include "db/sealed_scan.hpp"

#include "base/utf8.hpp"

#include <algorithm>
#include <array>
#include <future>

namespace quillnest {

namespace {

// Rows read before their values are opened: enough to keep both threads busy for a while, few
// enough that a large diary is never held whole.
constexpr std::size_t batch_rows = 2048;

bool is_sealed(std::span<const SealedColumn> sealed, int index) {
    return std::ranges::any_of(
        sealed, [index](const SealedColumn& column) { return column.index == index; });
}

}  // namespace

Result<void> SealedScan::read_row(const Statement& rows, std::vector<std::string>& row) const {
    for (int index = 0; index < m_columns; ++index) {
        std::string& value = row.at(static_cast<std::size_t>(index));
        if (is_sealed(m_sealed, index)) {
            // A NULL or a number where a sealed value belongs is no more a sealed value than plain
            // text is: it fails to open like one. Its bytes are checked by the opening.
            value.assign(rows.column_bytes_view(index).value_or(std::string_view()));
        } else {
            value.assign(TRY(rows.column_text_view(index)));
        }
    }
    return {};
}

Result<void> SealedScan::open_rows(EntryCipher& cipher, Batch& batch, std::size_t from,
                                   std::size_t to) const {
    for (std::size_t position = from; position < to; ++position) {
        std::vector<std::string>& row = batch[position];
        for (const SealedColumn& column : m_sealed) {
            std::string& value = row.at(static_cast<std::size_t>(column.index));
            auto text = cipher.open(value, row.front(), column.name);
            if (!text) {
                return AppError::crypto("解密失败: " + text.error());
            }
            if (auto problem = utf8_problem(*text)) {
                return AppError::database({.sqlite_code = std::nullopt,
                                           .message = "Conversion error from type Text at index: " +
                                                      std::to_string(column.index) + ", name: " +
                                                      std::string(column.name) + ": " + *problem});
            }
            value.assign(*text);
        }
    }
    return {};
}

Result<std::size_t> SealedScan::read_batch(Statement& rows, Batch& batch, bool& more) const {
    std::size_t count = 0;
    while (more && count < batch.size()) {
        more = TRY(rows.step());
        if (more) {
            TRY(read_row(rows, batch[count]));
            ++count;
        }
    }
    return count;
}

Result<void> SealedScan::run(Statement& rows, const std::function<Result<void>(Row)>& take) {
    // Two batches in turn: while the helper thread opens the values of one, this thread reads
    // the next from the statement and then hands on the one before.
    EntryCipher helper = TRY(m_cipher.twin());
    const std::vector<std::string> empty_row(static_cast<std::size_t>(m_columns));
    std::array<Batch, 2> batches{Batch(batch_rows, empty_row), Batch(batch_rows, empty_row)};
    std::array<std::size_t, 2> counts{};
    bool more = true;
    std::size_t current = 0;
    counts[current] = TRY(read_batch(rows, batches[current], more));
    const auto open_batch = [&](std::size_t which) {
        return std::async(std::launch::async, [&, which] {
            return open_rows(helper, batches.at(which), 0, counts.at(which));
        });
    };
    auto opening = open_batch(current);
    while (counts[current] > 0) {
        const std::size_t next = 1 - current;
        auto read = read_batch(rows, batches[next], more);
        TRY(opening.get());
        counts[next] = TRY(std::move(read));
        if (counts[next] > 0) {
            opening = open_batch(next);
        }
        for (std::size_t position = 0; position < counts[current]; ++position) {
            TRY(take(batches[current][position]));
        }
        current = next;
    }
    return {};
}

std::int64_t sqlite_text_length(std::string_view text) {
    std::int64_t length = 0;
    for (std::size_t at = 0; at < text.size() && text[at] != '\0';) {
        const auto lead = static_cast<unsigned char>(text[at++]);
        ++length;
        if (lead >= 0xC0U) {
            while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0U) == 0x80U) {
                ++at;
            }
        }
    }
    return length;
}

}  // namespace quillnest
