// Comma-separated tables as exports write them, and what no table may do to the reader.
#include "import/csv_table.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quillnest {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The two vectors run in parallel: lines[i] is the line, counted from 1, on which rows[i] begins.
struct Table {
    Rows rows;
    std::vector<std::size_t> lines;
};

// Every row, read through one row that each `next` fills again, as the readers use it.
Decoded<Table> read_all(std::string_view text) {
    CsvReader reader(text, "t.csv");
    CsvRow row;
    Table table;
    while (true) {
        // Three outcomes: an error, which drops the rows read so far; false at the end of the
        // text; true when row holds the next one.
        auto more = reader.next(row);
        if (!more) {
            return std::unexpected(more.error());
        }
        if (!*more) {
            return table;
        }
        // Copied, not moved, because the same row goes back to next. Fields left over from a
        // longer row would show in the case of three fields, then one, then two.
        table.rows.push_back(row.fields);
        table.lines.push_back(row.line);
    }
}

TEST(CsvTable, ReadsFieldsQuotesAndLineEndingsAsWritten) {
    struct Case {
        const char* what;
        // The byte order mark is a literal apart from "a,b" because a hex escape takes every hex
        // digit that follows, and a is one.
        std::string text;
        Rows rows;
        std::vector<std::size_t> lines;
    };
    // clang-format off
    const Case cases[] = {
        {"nothing",                  "",                          {},                         {}},
        {"one row",                  "a,b\n",                     {{"a", "b"}},               {1}},
        {"no final line break",      "a,b",                       {{"a", "b"}},               {1}},
        {"CRLF",                     "a,b\r\nc,d\r\n",            {{"a", "b"}, {"c", "d"}},   {1, 2}},
        {"a mark at the start",      "\xEF\xBB\xBF" "a,b\n",      {{"a", "b"}},               {1}},
        {"a mark elsewhere is text", "a,\xEF\xBB\xBF\n",          {{"a", "\xEF\xBB\xBF"}},    {1}},
        {"empty fields",             ",,\n",                      {{"", "", ""}},             {1}},
        {"a comma at the end",       "a,",                        {{"a", ""}},                {1}},
        {"a blank line",             "a\n\nb\n",                  {{"a"}, {""}, {"b"}},       {1, 2, 3}},
        {"an empty quoted field",    "\"\"",                      {{""}},                     {1}},
        {"quotes, commas, breaks",   "\"x, \"\"y\"\"\nz\",w\nnext\n",
                                                                  {{"x, \"y\"\nz", "w"}, {"next"}},
                                                                                              {1, 3}},
        {"CRLF inside quotes kept",  "\"a\r\nb\"\r\nc",           {{"a\r\nb"}, {"c"}},        {1, 3}},
        {"a lone CR is text",        "a\rb\n",                    {{"a\rb"}},                 {1}},
        {"a CR ending the text",     "a\r",                       {{"a"}},                    {1}},
        {"a quote inside a field",   "a\"b,c\n",                  {{"a\"b", "c"}},            {1}},
        {"text after the quote",     "\"a\"b,c",                  {{"ab", "c"}},              {1}},
        {"fewer fields, then more",  "a,b,c\nd\ne,f\n",           {{"a", "b", "c"}, {"d"}, {"e", "f"}},
                                                                                              {1, 2, 3}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto table = read_all(c.text);
        // ASSERT leaves the test here, so the lines below dereference only a table that was read.
        ASSERT_TRUE(table) << table.error();
        EXPECT_EQ(table->rows, c.rows);
        EXPECT_EQ(table->lines, c.lines);
    }
}

TEST(CsvTable, RefusesUnclosedQuotesAndTablesMadeToBeLarge) {
    // One byte past the longest field; the 100 MB export is the reader's test.
    const std::string huge(csv_max_field_bytes + 1, 'a');
    struct Case {
        const char* what;
        // In the case long by its quotes, one quote opens the field and the other 2 * max + 2 form
        // max + 1 pairs. Each pair stands for one byte, so the field is one byte too long, and
        // that is reported rather than the missing closing quote.
        std::string text;
        std::string reason;
    };
    // clang-format off
    const Case cases[] = {
        {"an unclosed quote",      "a\n\"b\nc",                         "t.csv 第 2 行: 引号没有闭合"},
        {"on the line it opens",   "a\n\"b\n\n\nc\"\"",                 "t.csv 第 2 行: 引号没有闭合"},
        {"a long field",           "a\nb," + huge,                      "t.csv 第 2 行: 字段超过 16 MB"},
        {"a long quoted field",    "a\n\"" + huge + "\"",               "t.csv 第 2 行: 字段超过 16 MB"},
        {"long by its quotes",     "\"" + std::string(2 * csv_max_field_bytes + 2, '"'),   "t.csv 第 1 行: 字段超过 16 MB"},
        {"too many fields",        std::string(csv_max_fields, ','),    "t.csv 第 1 行: 一行超过 4096 个字段"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        const auto table = read_all(c.text);
        ASSERT_FALSE(table);
        EXPECT_EQ(table.error(), c.reason);
        // A coarse bound that catches reading whose time grows much faster than the field does.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }

    // Right at the limits the table is read.
    const auto widest = read_all(std::string(csv_max_fields - 1, ','));
    ASSERT_TRUE(widest) << widest.error();
    // Commas separate fields, so one comma fewer than the limit gives exactly the limit, and the
    // refused case above, with one comma more, goes one field past it.
    EXPECT_EQ(widest->rows.front().size(), csv_max_fields);
    const auto longest = read_all("\"" + std::string(csv_max_field_bytes, 'a') + "\"\n");
    ASSERT_TRUE(longest) << longest.error();
    // The enclosing quotes do not count towards the limit, only the bytes between them.
    EXPECT_EQ(longest->rows.front().front().size(), csv_max_field_bytes);
}

}  // namespace
}  // namespace quillnest
