// Input meant to break the program: arguments nested a hundred thousand levels deep, and an
// entry of ten megabytes.

#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;

// A depth of 3 gives [[[]]]. It is built as text, so the test never constructs the nested value
// itself.
std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Each case puts the nested array where a record or a string is expected. The reply must be the
// ordinary type error naming the command and argument, not a crash or a parser message.
TEST(HostileInput, ArgumentsNestedAHundredThousandDeepAreRefusedClearly) {
    TestApp app;
    ASSERT_EQ(app.call("setup_master_password", {{"password", "密码"}}).outcome,
              Reply::Outcome::Resolved);
    const std::string deep = nested(100'000);
    struct Case {
        const char* command;
        const char* key;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {"create_entry",   "req",      "invalid args `req` for command `create_entry`: invalid type: sequence, expected struct CreateDiaryRequest"},
        {"unlock",         "password", "invalid args `password` for command `unlock`: invalid type: sequence, expected a string"},
        {"search_entries", "keyword",  "invalid args `keyword` for command `search_entries`: invalid type: sequence, expected a string"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string args = "{\"" + std::string(c.key) + "\":" + deep + "}";
        // Calls dispatch with raw text instead of going through app.call, which is given Json
        // values elsewhere.
        EXPECT_EQ(dispatch(app.state(), c.command, std::string_view(args)), rejected(c.expected));
    }
    // Deep inside a record, too.
    const std::string in_record = R"({"req":{"title":"t","content":)" + deep + "}}";
    // The nesting now sits in a field of a valid-looking record. The error still names the
    // argument `req`, but the expected type is the field's.
    EXPECT_EQ(dispatch(app.state(), "create_entry", std::string_view(in_record)),
              rejected("invalid args `req` for command `create_entry`: invalid type: sequence, "
                       "expected a string"));
    // Shows that no refused create_entry left a row behind.
    EXPECT_EQ(app.rows("SELECT COUNT(*) FROM diary_entries"), std::vector<std::string>{"0"});
}

// Follows one large text through creation, listing and export to show that nothing is cut or
// altered on the way.
TEST(HostileInput, ATenMegabyteEntryComesBackByteForByte) {
    TestApp app;
    ASSERT_EQ(app.call("setup_master_password", {{"password", "密码"}}).outcome,
              Reply::Outcome::Resolved);
    std::string content;
    // Appends whole chunks, so the text ends slightly above ten million bytes and never in the
    // middle of a UTF-8 character. Quotes, the backslash, newline and tab all need escaping in
    // JSON, and the emoji takes several bytes per code point.
    while (content.size() < 10'000'000) {
        content += "今天下雨了 🌧️ \"引号\" \\ </script><img src=x onerror=alert(1)>\n\t";
    }
    const Reply created =
        app.call("create_entry", {{"req", {{"title", "长文"}, {"content", content}}}});
    ASSERT_EQ(created.outcome, Reply::Outcome::Resolved);
    const Reply listed = app.call("get_entries");
    ASSERT_EQ(listed.outcome, Reply::Outcome::Resolved);
    // Compared after parsing, so the escaping has been undone and the strings must be equal byte
    // for byte.
    EXPECT_EQ(Json::parse(listed.payload)[0]["content"], content);
    const Reply exported = app.call("export_data");
    ASSERT_EQ(exported.outcome, Reply::Outcome::Resolved);
    // The export reply is a JSON string whose text is itself a JSON document, hence two parses:
    // the first unwraps the string, the second reads the document.
    const Json document = Json::parse(Json::parse(exported.payload).get<std::string>());
    EXPECT_EQ(document["diary_entries"][0]["content"], content);
}

}  // namespace
}  // namespace quillnest::testing
