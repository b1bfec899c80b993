// Any bytes as a comma-separated table: the reader answers, and the rows it reads, written out
// again with every field quoted, read back as the same rows.
#include "import/csv_table.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The rows of the text, or nothing when the reader refuses it.
bool read_rows(std::string_view text, Rows& rows) {
    quillnest::CsvReader reader(text, "fuzz.csv");
    quillnest::CsvRow row;
    const auto lines = static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1;
    std::size_t last_line = 0;
    while (true) {
        const auto more = reader.next(row);
        if (!more) {
            return false;
        }
        if (!*more) {
            return true;
        }
        // Rows start on the lines of the text, each after the one before.
        if (row.fields.empty() || row.line <= last_line || row.line > lines) {
            std::abort();
        }
        last_line = row.line;
        rows.push_back(row.fields);
    }
}

std::string quoted(const std::string& field) {
    std::string text = "\"";
    for (const char c : field) {
        text += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return text + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the fuzzer's bytes
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Rows rows;
    if (!read_rows(text, rows)) {
        return 0;
    }
    std::string again;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        for (std::size_t field = 0; field < rows[index].size(); ++field) {
            again += (field == 0 ? "" : ",") + quoted(rows[index][field]);
        }
        // Both line endings, and none after the last row now and then.
        if (index + 1 < rows.size() || size % 2 == 0) {
            again += index % 2 == 0 ? "\n" : "\r\n";
        }
    }
    Rows read_again;
    if (!read_rows(again, read_again) || read_again != rows) {
        std::abort();
    }
    return 0;
}
