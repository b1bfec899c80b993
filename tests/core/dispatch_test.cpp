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
        EXPECT_EQ(app.call(name), rejected("Command " + std::string(name) + " not found"));
    }
}

TEST(Dispatch, CommandsWithoutArgumentsIgnoreWhateverTheyAreGiven) {
    TestApp app;
    for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"extra", 1}},
                             nlohmann::json::array(), nlohmann::json()}) {
        SCOPED_TRACE(args.dump());
        EXPECT_EQ(app.call("is_unlocked", args), resolved("false"));
    }
}

TEST(Dispatch, ArgumentTextIsParsedBeforeTheCommandRuns) {
    TestApp app;
    EXPECT_EQ(dispatch(app.state(), "is_unlocked", std::string_view(R"({"a": [1, 2]})")),
              resolved("false"));
    EXPECT_EQ(dispatch(app.state(), "is_unlocked", std::string_view("{not json")),
              rejected("invalid args for command `is_unlocked`: not valid JSON"));
    EXPECT_EQ(dispatch(app.state(), "Lock", std::string_view("{not json")),
              rejected("Command Lock not found"));
}

}  // namespace
}  // namespace quillnest::testing
