/*
 * Checks where the diary's folder is looked for and what a launch does with it. The first tests
 * feed hand-made home sources to the two path functions, so no real environment is read. The rest
 * go through open_app_state, which takes either a folder or those sources and gives a state or an
 * error message. They follow it from a first launch to a missing home, a blocked path and a
 * foreign file.
 */
#include "app/startup.hpp"

#include "app/config_dir.hpp"
#include "app/data_dir.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

namespace quillnest::testing {
namespace {

TEST(AppDataDir, ComesFromXdgDataHomeThenHomeThenPasswd) {
    // Filled by position: the data variable, HOME, the passwd home and, in the next test, the
    // config variable. The first one set wins, and only a home gets ".local/share" put in between.
    struct Case {
        HomeSources sources;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {{"/x/data", "/home/a", "/home/p"}, "/x/data/cn.tessaloft.quillnest"},
        {{std::nullopt, "/home/a", "/home/p"}, "/home/a/.local/share/cn.tessaloft.quillnest"},
        {{std::nullopt, std::nullopt, "/home/p"}, "/home/p/.local/share/cn.tessaloft.quillnest"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(app_data_dir(c.sources), std::filesystem::path(c.expected));
    }
    EXPECT_FALSE(app_data_dir({std::nullopt, std::nullopt, std::nullopt}).has_value());
}

TEST(AppConfigDir, ComesFromXdgConfigHomeThenHomeThenPasswd) {
    struct Case {
        HomeSources sources;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {{"/x/data", "/home/a", "/home/p", "/x/config"}, "/x/config/cn.tessaloft.quillnest"},
        {{"/x/data", "/home/a", "/home/p", std::nullopt}, "/home/a/.config/cn.tessaloft.quillnest"},
        {{std::nullopt, std::nullopt, "/home/p", std::nullopt}, "/home/p/.config/cn.tessaloft.quillnest"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(app_config_dir(c.sources), std::filesystem::path(c.expected));
    }
    // Each directory follows its own variable only.
    EXPECT_EQ(app_data_dir({std::nullopt, "/home/a", std::nullopt, "/x/config"}),
              std::filesystem::path("/home/a/.local/share/cn.tessaloft.quillnest"));
    EXPECT_FALSE(app_config_dir({"/x/data", std::nullopt, std::nullopt, std::nullopt}).has_value());
}

TEST(Startup, FirstLaunchCreatesTheDirectoryAndTheDatabaseAndStartsLocked) {
    TempDir home;
    // With no folder given, the path is worked out from the sources; here only the second is set.
    auto state = open_app_state(std::nullopt, {std::nullopt, home.path().string(), std::nullopt});
    ASSERT_TRUE(state.has_value()) << state.error().message;
    const auto directory = home.path() / ".local/share/cn.tessaloft.quillnest";
    EXPECT_TRUE(std::filesystem::is_regular_file(directory / "quillnest.db"));
    // A diary is private: the directories made for it are for its owner only.
    for (const auto& made :
         {directory, directory.parent_path(), directory.parent_path().parent_path()}) {
        // Equality, not a mask: one bit for group or others on any of the three levels fails the
        // test.
        EXPECT_EQ(std::filesystem::status(made).permissions(), std::filesystem::perms::owner_all)
            << made;
    }
    EXPECT_EQ(dispatch(**state, "is_unlocked", nlohmann::json::object()), resolved("false"));
}

TEST(Startup, NoHomeStopsBeforeAnyFileIsTouched) {
    const auto state = open_app_state(std::nullopt, {});
    ASSERT_FALSE(state.has_value());
    EXPECT_TRUE(state.error().message.starts_with("无法获取应用数据目录: "))
        << state.error().message;
}

TEST(Startup, ARegularFileWhereTheDirectoryShouldBeFailsTheDatabaseOpen) {
    TempDir home;
    const auto blocked = home.path() / "cn.tessaloft.quillnest";
    // The unnamed stream closes at the end of the statement, so the file is in place before the
    // launch.
    std::ofstream(blocked) << "not a directory";
    const auto state =
        open_app_state(std::nullopt, {home.path().string(), std::nullopt, std::nullopt});
    ASSERT_FALSE(state.has_value());
    // Code 14 is SQLite's "cannot open", so the blocked folder shows up as a database error.
    EXPECT_EQ(state.error().message,
              "数据库初始化失败: Database(SqliteFailure { code: 14, message: \"unable to open "
              "database file\" })");
}

TEST(Startup, AFileThatIsNotADatabaseIsRefusedAndKept) {
    TempDir dir;
    std::ofstream(dir.path() / "quillnest.db") << "these are someone's notes, not a database\n";
    // A folder given outright is used as it stands, with no application subfolder added; the empty
    // sources are not needed.
    const auto state = open_app_state(dir.path(), {});
    ASSERT_FALSE(state.has_value());
    EXPECT_EQ(state.error().message,
              "数据库初始化失败: Database(SqliteFailure { code: 26, message: \"file is not a "
              "database\" })");
    std::ifstream kept(dir.path() / "quillnest.db");
    std::string first_line;
    std::getline(kept, first_line);
    // getline drops the newline, so the expected text has none.
    EXPECT_EQ(first_line, "these are someone's notes, not a database");
}

}  // namespace
}  // namespace quillnest::testing
