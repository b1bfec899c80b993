/*
 * Checks the line protocol of quillnest-cli inside the test process, without starting the binary.
 * answer_line gets one line at a time and its answer is compared in full, serve runs a short
 * session over string streams, and read_line is checked alone for its length limit. The tests that
 * answer commands each build their own TestApp and set up no master password, so they start from a
 * locked diary.
 */
#include "cli/json_lines.hpp"

#include "cli/line_reader.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace quillnest::testing {
namespace {

// The table covers accepted and refused lines. An args that is missing or null is accepted like an
// empty object while an array is refused, an unknown extra member is ignored, and command names
// are matched by case, so Lock is not found.
TEST(JsonLines, EachLineIsAnsweredWithOneLine) {
    TestApp app;
    struct Case {
        std::string line;
        // The full answer without its line end, which serve adds. Columns count from 1: in the
        // trailing case the object fills columns 1 to 14, and the parser takes "tr" for the start
        // of true until the "a" at column 18. The parse error wording is that of nlohmann::json,
        // so another release of the library can change it.
        const char* answer;
    };
    // clang-format off
    const Case cases[] = {
        {R"({"cmd":"is_unlocked"})",                       R"({"ok":false})"},
        {R"({"cmd":"lock","args":{}})",                    R"({"ok":null})"},
        {R"({"cmd":"lock","args":null,"extra":1})",        R"({"ok":null})"},
        {R"(  {"args":{},"cmd":"check_has_master_password"} )", R"({"ok":false})"},
        {R"({"cmd":"Lock"})",                              R"({"err":"Command Lock not found"})"},
        {"",                                               R"({"err":"invalid JSON: parse error at line 1, column 1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"})"},
        {"lock",                                           R"({"err":"invalid JSON: parse error at line 1, column 1: syntax error while parsing value - invalid literal"})"},
        {R"({"cmd":"lock"} trailing)",                     R"({"err":"invalid JSON: parse error at line 1, column 18: syntax error while parsing value - invalid literal"})"},
        {"{\"cmd\":\"lo\xff\"}",                           R"({"err":"invalid JSON: parse error at line 1, column 11: syntax error while parsing value - invalid string: ill-formed UTF-8 byte"})"},
        {R"(["lock"])",                                    R"({"err":"expected a JSON object {\"cmd\": \"<command>\", \"args\": {...}}"})"},
        {R"({"cmd":7})",                                   R"({"err":"missing string member \"cmd\": expected a JSON object {\"cmd\": \"<command>\", \"args\": {...}}"})"},
        {R"({"args":{}})",                                 R"({"err":"missing string member \"cmd\": expected a JSON object {\"cmd\": \"<command>\", \"args\": {...}}"})"},
        {R"({"cmd":"lock","args":[1]})",                   R"({"err":"member \"args\" must be a JSON object"})"},
        {R"({"cmd":"命令"})",                               R"({"err":"Command 命令 not found"})"},
        // Found by fuzzing: a number too large for a double is a bad line, not an internal error.
        {"5e524",                                          R"({"err":"invalid JSON: number overflow parsing '5e524'"})"},
        {R"({"cmd":"lock","args":{"n":-1e999}})",          R"({"err":"invalid JSON: number overflow parsing '-1e999'"})"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(cli::answer_line(app.state(), c.line), c.answer);
    }
}

// A PDF needs the window's web view: the line says so rather than that no such command exists.
TEST(JsonLines, ThePdfBookAndPrintingSayTheyNeedTheWindow) {
    TestApp app;
    for (const char* line :
         {R"({"cmd":"export_pdf_book","args":{"path":"/tmp/a.pdf"}})", R"({"cmd":"print_page"})"}) {
        SCOPED_TRACE(line);
        // The two raw strings join into one answer, expected for both commands, with args or
        // without.
        EXPECT_EQ(
            cli::answer_line(app.state(), line),
            R"({"err":"quillnest-cli 没有网页视图，无法导出PDF或打印：请在 Inkmoss 窗口中导出PDF，)"
            R"(或在图形显示下运行 quillnest --automation --export-pdf=文件"})");
    }
}

TEST(JsonLines, ServeAnswersEveryLineAndGoesOnAfterBadOnes) {
    TestApp app;
    // Four lines go in and four answers must come out in the same order. The empty line gets an
    // error rather than being skipped, and the last command is answered although no newline ends
    // it.
    std::istringstream in("{\"cmd\":\"is_unlocked\"}\n\xff\xfe\n\n{\"cmd\":\"lock\"}");
    std::ostringstream out;
    cli::serve(app.state(), in, out);
    EXPECT_EQ(out.str(),
              "{\"ok\":false}\n"
              "{\"err\":\"invalid JSON: parse error at line 1, column 1: syntax error while "
              "parsing value - invalid literal\"}\n"
              "{\"err\":\"invalid JSON: parse error at line 1, column 1: syntax error while "
              "parsing value - unexpected end of input; expected '[', '{', or a literal\"}\n"
              "{\"ok\":null}\n");
}

TEST(LineReader, LongLinesAreSkippedWholeAndReadingGoesOn) {
    const std::string long_line(200'000, 'x');
    std::istringstream in(long_line + "\nshort\r\n" + long_line + "\nlast");
    std::string line;
    // The line's 200,000 characters exceed this limit. That the next call yields the short line
    // shows the rest of the long one was consumed, not handed out in pieces.
    EXPECT_EQ(cli::read_line(in, line, 100'000), cli::LineStatus::TooLong);
    EXPECT_EQ(cli::read_line(in, line, 100'000), cli::LineStatus::Line);
    // Only the newline is cut off; the carriage return stays in the line.
    EXPECT_EQ(line, "short\r");
    // The limit belongs to each call: the same long text fits within 300,000 and comes back whole.
    EXPECT_EQ(cli::read_line(in, line, 300'000), cli::LineStatus::Line);
    EXPECT_EQ(line, long_line);
    // Text without a closing newline still counts as a line, and End comes only on the call after
    // it.
    EXPECT_EQ(cli::read_line(in, line, 100'000), cli::LineStatus::Line);
    EXPECT_EQ(line, "last");
    EXPECT_EQ(cli::read_line(in, line, 100'000), cli::LineStatus::End);
}

}  // namespace
}  // namespace quillnest::testing
