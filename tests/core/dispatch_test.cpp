/*
 * Commands are called by name with JSON arguments, and the exact reply text is compared, since
 * callers see nothing else. The checks follow the order in which a call is handled: the name is
 * looked up, the argument text is parsed, the arguments are decoded, the lock gate is passed, and
 * only then does the command run. Each rejection therefore shows which stage stopped the call, and
 * the tests also look at the stored rows to confirm that a refused call wrote nothing.
 */
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace quillnest::testing {
namespace {

TEST(Dispatch, NamesMatchExactlyAndUnknownNamesAreRejected) {
    TestApp app;
    // clang-format off
    const char* unknown[] = {"Lock", "LOCK", "lock ", "", "no_such_command", "is_unlocked\n"};
    // clang-format on
    for (const char* name : unknown) {
        SCOPED_TRACE(name);
        // The name is echoed unchanged, with its case, its trailing space or its newline; the
        // empty name leaves two spaces in a row.
        EXPECT_EQ(app.call(name), rejected("Command " + std::string(name) + " not found"));
    }
}

TEST(Dispatch, CommandsWithoutArgumentsIgnoreWhateverTheyAreGiven) {
    TestApp app;
    // The last value is JSON null. Not even the type of the arguments matters to a command that
    // takes none.
    for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"extra", 1}},
                             nlohmann::json::array(), nlohmann::json()}) {
        SCOPED_TRACE(args.dump());
        EXPECT_EQ(app.call("is_unlocked", args), resolved("false"));
    }
}

TEST(Dispatch, ArgumentTextIsParsedBeforeTheCommandRuns) {
    TestApp app;
    // Passing text instead of a JSON value selects the form of dispatch that does its own parsing.
    EXPECT_EQ(dispatch(app.state(), "is_unlocked", std::string_view(R"({"a": [1, 2]})")),
              resolved("false"));
    EXPECT_EQ(dispatch(app.state(), "is_unlocked", std::string_view("{not json")),
              rejected("invalid args for command `is_unlocked`: not valid JSON"));
    // The name is checked before the text is parsed, so an unknown command with broken JSON
    // reports the name.
    EXPECT_EQ(dispatch(app.state(), "Lock", std::string_view("{not json")),
              rejected("Command Lock not found"));
}

}  // namespace
}  // namespace quillnest::testing

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;

// One request serves both commands: update_entry needs the id, and create_entry accepts a request
// that carries one.
const Json valid_request = {{"id", "x"}, {"title", "t"}, {"content", "c"}};

TEST(Dispatch, EveryGatedCommandIsRefusedWhileLockedAndTouchesNothing) {
    TestApp app;
    ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    ASSERT_EQ(app.call("create_entry", {{"req", valid_request}}).outcome, Reply::Outcome::Resolved);
    // The rows are read from the database directly, so they can be compared while the application
    // is locked.
    const auto before = app.rows("SELECT * FROM diary_entries");
    ASSERT_EQ(app.call("lock"), resolved("null"));
    // clang-format off
    const std::pair<const char*, Json> gated[] = {
        {"get_entries",    Json::object()},
        {"create_entry",   {{"req", valid_request}}},
        {"update_entry",   {{"req", valid_request}}},
        {"delete_entry",   {{"id", "x"}}},
        {"search_entries", {{"keyword", ""}}},
        {"get_dashboard",  Json::object()},
        {"export_data",    Json::object()},
        {"wipe_all_data",  Json::object()},
        {"setup_master_password", {{"password", "other"}}},
    };
    // clang-format on
    for (const auto& [name, args] : gated) {
        SCOPED_TRACE(name);
        // The requests are well formed, so the gate is the only reason to refuse them.
        // update_entry and delete_entry name the id "x" without checking that such an entry
        // exists, because the gate must answer before any lookup.
        EXPECT_EQ(app.call(name, args), rejected("应用已锁定"));
    }
    EXPECT_EQ(app.rows("SELECT * FROM diary_entries"), before);
    // The old password still opens the diary, so the refused setup_master_password did not replace
    // it with "other". The single entry shows that neither the refused create nor the refused wipe
    // had an effect.
    EXPECT_EQ(app.call("unlock", {{"password", "pw"}}), resolved("null"));
    EXPECT_EQ(Json::parse(app.call("get_entries").payload).size(), 1U);
}

TEST(Dispatch, ArgumentsThatDoNotDecodeAreRefusedBeforeTheCommandRuns) {
    struct Case {
        const char* command;
        Json args;
        // A null text means the expected message is the next unused one in `reasons`, which keeps
        // the long messages out of the table.
        const char* text;
    };
    const std::string create = "invalid args `req` for command `create_entry`: ";
    const std::string update = "invalid args `req` for command `update_entry`: ";
    const std::string settings = "invalid args `settings` for command `save_settings`: ";
    // clang-format off
    const Case cases[] = {
        {"unlock",                Json::object(),             "invalid args `password` for command `unlock`: command unlock missing required key password"},
        {"unlock",                {{"Password", "pw"}},       "invalid args `password` for command `unlock`: command unlock missing required key password"},
        {"unlock",                {{"password", nullptr}},    "invalid args `password` for command `unlock`: invalid type: null, expected a string"},
        {"setup_master_password", {{"password", 12}},         "invalid args `password` for command `setup_master_password`: invalid type: integer `12`, expected a string"},
        {"setup_master_password", Json::array(),              "invalid args `password` for command `setup_master_password`: command setup_master_password missing required key password"},
        {"delete_entry",          {{"id", true}},             "invalid args `id` for command `delete_entry`: invalid type: boolean `true`, expected a string"},
        {"search_entries",        {{"keyword", {1}}},         "invalid args `keyword` for command `search_entries`: invalid type: sequence, expected a string"},
        {"search_entries",        Json::object(),             "invalid args `keyword` for command `search_entries`: command search_entries missing required key keyword"},
        {"create_entry",          Json::object(),             "invalid args `req` for command `create_entry`: command create_entry missing required key req"},
        {"create_entry",          {{"req", "t"}},             "invalid args `req` for command `create_entry`: invalid type: string, expected struct CreateDiaryRequest"},
        {"create_entry",          {{"req", {{"content", "c"}}}},                 nullptr},
        {"create_entry",          {{"req", {{"title", "t"}}}},                   nullptr},
        {"create_entry",          {{"req", {{"title", 1}, {"content", "c"}}}},   nullptr},
        {"create_entry",          {{"req", {{"content", 1}}}},                   nullptr},
        {"create_entry",          {{"req", {{"title", "t"}, {"content", "c"}, {"mood", 1.5}}}}, nullptr},
        {"update_entry",          {{"req", {{"title", "t"}, {"content", "c"}}}}, nullptr},
        {"update_entry",          {{"req", {{"id", 7}, {"title", "t"}, {"content", "c"}}}}, nullptr},
        {"update_entry",          {{"req", {{"id", "x"}, {"content", "c"}, {"date", {{"y", 1}}}}}}, nullptr},
        {"save_settings",         {{"settings", {{"default_mood", "x"}}}},       nullptr},
        {"save_settings",         {{"settings", {{"auto_lock_minutes", 1}}}},    nullptr},
        {"save_settings",         {{"settings", {{"auto_lock_minutes", 5.0}, {"default_mood", "x"}}}}, nullptr},
        {"save_settings",         {{"settings", {{"auto_lock_minutes", -2147483649}, {"default_mood", "x"}}}}, nullptr},
        {"save_settings",         {{"settings", nullptr}},    nullptr},
    };
    // These belong to the cases with a null text, matched by position alone. Adding, removing or
    // moving such a case means doing the same here, or every later case is compared with the wrong
    // message. A wrong type is reported ahead of a missing field: content 1 without a title
    // complains about the integer, not the title. 5.0 is refused although it is whole, and
    // -2147483649 is one below the smallest i32.
    const std::string reasons[] = {
        create + "missing field `title`",
        create + "missing field `content`",
        create + "invalid type: integer `1`, expected a string",
        create + "invalid type: integer `1`, expected a string",
        create + "invalid type: floating point `1.5`, expected a string",
        update + "missing field `id`",
        update + "invalid type: integer `7`, expected a string",
        update + "invalid type: map, expected a string",
        settings + "missing field `auto_lock_minutes`",
        settings + "missing field `default_mood`",
        settings + "invalid type: floating point `5.0`, expected i32",
        settings + "invalid value: integer `-2147483649`, expected i32",
        settings + "invalid type: null, expected struct AppSettings",
    };
    // clang-format on
    // Locked on purpose: decoding comes before the gate, so the texts name the bad argument.
    TestApp app;
    std::size_t next_reason = 0;
    for (const Case& c : cases) {
        // The index advances only for null texts, so cases with their own message can stand
        // anywhere in the table.
        const std::string text = c.text != nullptr ? c.text : reasons[next_reason++];
        SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
        EXPECT_EQ(app.call(c.command, c.args), rejected(text));
    }
    // Confirms that no reason was left unused, which would mean that a case lost its null text or
    // was dropped.
    EXPECT_EQ(next_reason, std::size(reasons));
    EXPECT_TRUE(app.rows("SELECT * FROM diary_entries").empty());
    EXPECT_TRUE(app.rows("SELECT * FROM settings").empty());
}

TEST(Dispatch, ResultsAreBareValuesOrRecordsWithMembersInOrder) {
    TestApp app;
    // This must come before the setup below, which changes the answer to true.
    EXPECT_EQ(app.call("check_has_master_password"), resolved("false"));
    EXPECT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    // Setting the password also unlocks the application; no unlock call is needed in between.
    EXPECT_EQ(app.call("is_unlocked"), resolved("true"));
    // Nothing has been saved yet, so these are the defaults. The text comparison fixes the order
    // of the members too.
    EXPECT_EQ(app.call("get_settings"), resolved(R"({"auto_lock_minutes":5,"default_mood":"😊"})"));
    EXPECT_EQ(app.call("get_entries"), resolved("[]"));
    // The export is a JSON document sent as a JSON string, so its quotes and line breaks arrive
    // escaped. The raw literal holds those backslashes as they are sent.
    EXPECT_EQ(app.call("export_data"), resolved(R"("{\n  \"diary_entries\": []\n}")"));
}

}  // namespace
}  // namespace quillnest::testing
