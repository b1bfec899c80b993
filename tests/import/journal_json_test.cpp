// A journal's JSON as untrusted text: whatever it holds, the reader hands over the elements of its
// entries list one at a time or answers a reason that names the file and the line, quickly and
// without throwing.
#include "import/journal_json.hpp"

#include "import/import_limits.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillnest {
namespace {

using Json = nlohmann::json;

std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// The elements a document hands over, as one array, or the reason.
Decoded<Json> taken(std::string_view text, bool* listed = nullptr) {
    Json elements = Json::array();
    const auto read = read_json_entries(text, "j.json", [&](const Json& entry, std::size_t index) {
        EXPECT_EQ(index, elements.size());
        elements.push_back(entry);
        return Decoded<void>{};
    });
    if (!read) {
        return std::unexpected(read.error());
    }
    if (listed != nullptr) {
        *listed = *read;
    }
    return elements;
}

TEST(JournalJson, HandsOverEachElementOfTheTopLevelEntriesList) {
    const std::string text =
        R"({"metadata": {"entries": [9], "v": "1"}, "other": [[{"entries": 1}]],
        "entries": [{"text": "今天\n好", "a": {"b": [1, -2, 2.5, true, null, {}], "c": "d"},
                     "text": "后写的"}, "x", 7, [], [[1]], {"entries": [3]}],
        "after": {"x": [1]}})";
    bool listed = false;
    const auto elements = taken(text, &listed);
    ASSERT_TRUE(elements) << elements.error();
    EXPECT_TRUE(listed);
    EXPECT_EQ(*elements, Json::parse(R"([{"text": "后写的", "a": {"b": [1, -2, 2.5, true, null, {}],
        "c": "d"}}, "x", 7, [], [[1]], {"entries": [3]}])"));
    EXPECT_EQ(*json_text((*elements)[0], "text"), "后写的");
    EXPECT_EQ(json_text((*elements)[0], "none"), nullptr);
    EXPECT_EQ(json_text((*elements)[0], "a"), nullptr);
    EXPECT_EQ(json_text((*elements)[1], "text"), nullptr);

    // Nested to the limit, the document is read; an element is whole however deep it goes.
    const auto deep = taken("{\"entries\": [" + nested(import_max_nesting - 2) + "]}");
    ASSERT_TRUE(deep) << deep.error();
    EXPECT_EQ(deep->size(), 1U);
    EXPECT_TRUE(taken(nested(import_max_nesting)));
}

TEST(JournalJson, TellsADocumentWithoutAnEntriesList) {
    for (const std::string text :
         {R"({"entries": {}})", R"({"metadata": {"entries": []}})", "[]", R"([{"entries": [1]}])",
          "\"entries\"", R"({"entries": null})"}) {
        SCOPED_TRACE(text);
        bool listed = true;
        const auto elements = taken(text, &listed);
        ASSERT_TRUE(elements) << elements.error();
        EXPECT_FALSE(listed);
        EXPECT_TRUE(elements->empty());
    }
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
        {"{\"a\": 1,\n\"b\": \xFF}",                  "j.json 第 2 行: 不是有效的 UTF-8 文本"},
        {"{\"entries\": [\"\xED\xA0\x80\"]}",         "j.json 第 1 行: 不是有效的 UTF-8 文本"},
        // The first bad byte is named even past the place where the syntax breaks.
        {"{,\n\n\"\xFF\"}",                          "j.json 第 3 行: 不是有效的 UTF-8 文本"},
        {"[1e99999]",                              "j.json: 不是有效的 JSON"},
        {"{\"entries\": [1e99999]}",                 "j.json: 不是有效的 JSON"},
        {"\n\n" + nested(import_max_nesting + 1),  "j.json 第 3 行: JSON 嵌套超过 256 层"},
        {"[\"[[[[\",\n" + nested(import_max_nesting), "j.json 第 2 行: JSON 嵌套超过 256 层"},
        {"{\"entries\": [\n" + nested(import_max_nesting - 1) + "]}",
                                                   "j.json 第 2 行: JSON 嵌套超过 256 层"},
        {"{\"entries\": [1],\n\"entries\": [2]}",      "j.json: 有不止一个 entries 列表，不是日记的导出"},
        {"{\"entries\": 1, \"entries\": [2]}",         "j.json: 有不止一个 entries 列表，不是日记的导出"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const auto elements = taken(c.text);
        ASSERT_FALSE(elements);
        EXPECT_EQ(elements.error(), c.reason);
    }
}

// A reason of the taker ends the handing over, yet a fault of the text anywhere still comes first,
// as when the document was read whole before its entries.
TEST(JournalJson, AFaultOfTheTextComesBeforeTheTakersReason) {
    std::vector<std::size_t> seen;
    const auto refuse_second = [&](const Json& /*entry*/, std::size_t index) -> Decoded<void> {
        seen.push_back(index);
        if (index == 1) {
            return std::unexpected(std::string("第二个不行"));
        }
        return {};
    };
    const std::string good = R"({"entries": [{}, {}, {}, {}], "after": 1})";
    const auto refused = read_json_entries(good, "j.json", refuse_second);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "第二个不行");
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1}));

    struct Case {
        std::string text;
        std::string reason;
    };
    // clang-format off
    const Case cases[] = {
        {R"({"entries": [{}, {}, {}],)" "\n}",                  "j.json 第 2 行: 不是有效的 JSON"},
        {R"({"entries": [{}, {}, ")" "\xFF\"]}",                "j.json 第 1 行: 不是有效的 UTF-8 文本"},
        {R"({"entries": [{}, {}], "x":)" "\n" + nested(300) + "}", "j.json 第 2 行: JSON 嵌套超过 256 层"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const auto read = read_json_entries(c.text, "j.json", refuse_second);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), c.reason);
    }

    // What the taker throws is its own, and goes out as it was thrown.
    EXPECT_THROW((void)read_json_entries(good, "j.json",
                                         [](const Json&, std::size_t) -> Decoded<void> {
                                             throw std::length_error("taker");
                                         }),
                 std::length_error);
}

TEST(JournalJson, AMillionDeepDocumentIsRefusedQuickly) {
    const std::string arrays = nested(1'000'000);
    std::string objects;
    for (int i = 0; i < 1'000'000; ++i) {
        objects += "{\"a\":";
    }
    std::string in_entries = "{\"entries\": [";
    in_entries += arrays;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& text : {arrays, objects, in_entries}) {
        const auto read =
            read_json_entries(text, "deep.json", [](const Json&, std::size_t) -> Decoded<void> {
                ADD_FAILURE() << "nothing is whole to hand over";
                return {};
            });
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), "deep.json 第 1 行: JSON 嵌套超过 256 层");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace quillnest
