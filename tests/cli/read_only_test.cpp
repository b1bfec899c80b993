// A diary the program may read but not write: a read-only file, a read-only directory. Root
// ignores permission bits, so as root the program is run as the unprivileged user "nobody".

#include "cli_run.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <optional>

namespace quillnest::testing {
namespace {

// Reads, tries a write, then reads again, so one run shows both the refusal and that the diary
// still works after it. The line breaks inside the raw string separate the commands.
constexpr const char* session = R"({"cmd":"unlock","args":{"password":"密码"}}
{"cmd":"get_entries"}
{"cmd":"create_entry","args":{"req":{"title":"新的","content":"写不进去"}}}
{"cmd":"get_entries"}
)";

class ReadOnly : public ::testing::Test {
  protected:
    void SetUp() override {
        // A copy of the binary where the other user can run it, whatever the build tree allows.
        std::filesystem::copy_file(QUILLNEST_CLI_PATH, cli);
        std::filesystem::permissions(scratch.path(), std::filesystem::perms::owner_all |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::group_exec |
                                                         std::filesystem::perms::others_read |
                                                         std::filesystem::perms::others_exec);
        // The diary is made while its directory is still writable, by the user running the tests;
        // each test takes permissions away afterwards.
        const CliRun made = run_cli(scratch, "", "--data-dir " + data.string(),
                                    R"({"cmd":"setup_master_password","args":{"password":"密码"}}
{"cmd":"create_entry","args":{"req":{"title":"旧的","content":"还在"}}}
)");
        ASSERT_EQ(made.status, 0) << made.err;
        // A refused command does not change the exit status, so the answers are searched for an
        // error too.
        ASSERT_EQ(made.out.find("err"), std::string::npos) << made.out;
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            // Root made these files, so they are handed to nobody; the owner permission bits set
            // by the tests then apply to the user the program runs as.
            for (const auto& path : {data, data / "quillnest.db"}) {
                ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            }
            // Goes in front of the command in the shell. It stays empty for other users, whom the
            // permission bits already bind.
            as_user = "setpriv --reuid=nobody --regid=nogroup --clear-groups";
        }
    }

    void TearDown() override {
        // Lets the temporary directory be removed when the tests do not run as root.
        std::filesystem::permissions(data, std::filesystem::perms::owner_all);
    }

    CliRun run(const std::string& input) {
        return run_cli(scratch, as_user, "--data-dir " + data.string(), input, cli.string());
    }

    // scratch has to be declared before cli and data, whose initializers use its path.
    TempDir scratch;
    std::filesystem::path cli = scratch.path() / "quillnest-cli";
    std::filesystem::path data = scratch.path() / "data";
    std::string as_user;
};

TEST_F(ReadOnly, AReadOnlyFileIsReadAndEachWriteIsRefusedWithoutChangingIt) {
    const auto file = data / "quillnest.db";
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    const std::string before = read_file(file);
    const CliRun result = run(session);
    // Opening and reading succeed and a refused write is just another answer, so the program still
    // ends with 0.
    EXPECT_EQ(result.status, 0) << result.err;
    const auto first_list = result.out.find("旧的");
    ASSERT_NE(first_list, std::string::npos) << result.out;
    EXPECT_NE(result.out.find("{\"err\":\"数据库错误: attempt to write a readonly database\"}\n"),
              std::string::npos)
        << result.out;
    // Searching from one byte past the first hit finds the old entry in the second list, after the
    // refused write.
    EXPECT_NE(result.out.find("旧的", first_list + 1), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("新的"), std::string::npos) << result.out;
    EXPECT_EQ(read_file(file), before);
}

TEST_F(ReadOnly, AReadOnlyDirectoryStopsTheStartWithAClearMessage) {
    const auto file = data / "quillnest.db";
    const std::string before = read_file(file);
    // The file itself stays writable for its owner, but SQLite can create no journal or log beside
    // it.
    std::filesystem::permissions(
        data, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    CliRun result = run(session);
    EXPECT_NE(result.status, 0);
    EXPECT_TRUE(result.err.starts_with("数据库初始化失败: ")) << result.err;
    // Empty output shows that the start failed before any request was answered.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read_file(file), before);

    // A read-only directory that holds no diary yet: nothing can be created in it.
    std::filesystem::permissions(data, std::filesystem::perms::owner_all);
    // Removing a file needs write permission on its directory, so that is given back first and
    // taken away again afterwards.
    std::filesystem::remove(file);
    std::filesystem::permissions(
        data, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    result = run(session);
    EXPECT_NE(result.status, 0);
    EXPECT_TRUE(result.err.starts_with("数据库初始化失败: ")) << result.err;
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace quillnest::testing
