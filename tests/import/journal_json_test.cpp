// A journal's JSON as untrusted text: whatever it holds, the parser answers with a tree or a
// reason that names the file and the line, quickly and without throwing.
#include "import/journal_json.hpp"

#include "import/import_limits.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace quillnest {
namespace {

std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JournalJson, ReadsADocumentNestedToTheLimit) {
    const auto document = parse_journal_json(R"({"entries": [{"text": "今天\n好"}]})", "a.json");
    ASSERT_TRUE(document) << document.error();
    EXPECT_EQ((*document)["entries"][0]["text"], "今天\n好");
    EXPECT_EQ(*json_text((*document)["entries"][0], "text"), "今天\n好");
    EXPECT_EQ(json_text((*document)["entries"][0], "none"), nullptr);
    EXPECT_EQ(json_text((*document)["entries"], "text"), nullptr);
    EXPECT_TRUE(parse_journal_json(nested(import_max_nesting), "deep.json"));
}

TEST(JournalJson, RefusesBrokenTextWithItsFileAndLine) {
    struct Case {
        std::string text;
        std::string reason;
    };
    // clang-format off
    const Case cases[] = {
        {"{\n\"a\": 1,\n\"b\": }\n",                 "j.json 第 3 行: 不是有效的 JSON"},
        {"",                                       "j.json 第 1 行: 不是有效的 JSON"},
        {"{\"a\": 1} trailing",                      "j.json 第 1 行: 不是有效的 JSON"},
        {"{\"a\": \"\\ud800\"}",                      "j.json 第 1 行: 不是有效的 JSON"},
        {"{\n\"a\": \"ok\",\n\"b\": \"\xC3\x28\"}",   "j.json 第 3 行: 不是有效的 UTF-8 文本"},
        {"[1e99999]",                              "j.json: 不是有效的 JSON"},
        {"\n\n" + nested(import_max_nesting + 1),  "j.json 第 3 行: JSON 嵌套超过 256 层"},
        {"[\"[[[[\",\n" + nested(import_max_nesting), "j.json 第 2 行: JSON 嵌套超过 256 层"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const auto document = parse_journal_json(c.text, "j.json");
        ASSERT_FALSE(document);
        EXPECT_EQ(document.error(), c.reason);
    }
}

TEST(JournalJson, AMillionDeepDocumentIsRefusedQuickly) {
    const std::string arrays = nested(1'000'000);
    std::string objects;
    for (int i = 0; i < 1'000'000; ++i) {
        objects += "{\"a\":";
    }
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& text : {arrays, objects}) {
        const auto document = parse_journal_json(text, "deep.json");
        ASSERT_FALSE(document);
        EXPECT_EQ(document.error(), "deep.json 第 1 行: JSON 嵌套超过 256 层");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace quillnest
