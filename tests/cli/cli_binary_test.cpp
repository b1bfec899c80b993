/*
 * Runs the built command line program through the shell with fixed input and compares its exit
 * status, stdout and stderr with what is expected. Answers belong on stdout, startup and option
 * errors on stderr, so the streams are checked apart. Each test has its own scratch directory,
 * which also takes the captured streams.
 */
#include "cli_run.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillnest::testing {
namespace {

TEST(CliBinary, ServesASessionAndSurvivesAGarbageLine) {
    TempDir scratch;
    const auto data = scratch.path() / "data dir";
    // The single quotes keep "data dir" one argument, as run_cli hands the string to the shell
    // unchanged. The second input line fails at column 2 because "t" could begin "true" but "h"
    // cannot follow it.
    const CliRun run = run_cli(scratch, "", "--data-dir '" + data.string() + "'",
                               "{\"cmd\":\"check_has_master_password\"}\n"
                               "this is not json\n"
                               "{\"cmd\":\"is_unlocked\",\"args\":{}}\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"ok\":false}\n"
              "{\"err\":\"invalid JSON: parse error at line 1, column 2: syntax error while "
              "parsing value - invalid literal\"}\n"
              "{\"ok\":false}\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "quillnest.db"));
}

TEST(CliBinary, FindsTheDataDirectoryLikeTheAppAndReportsStartupFailures) {
    TempDir scratch;
    // With XDG_DATA_HOME unset, the directory is found under HOME instead.
    CliRun run = run_cli(scratch, "env -u XDG_DATA_HOME HOME='" + scratch.path().string() + "'", "",
                         "{\"cmd\":\"is_unlocked\"}\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"ok\":false}\n");
    EXPECT_TRUE(std::filesystem::exists(scratch.path() /
                                        ".local/share/cn.tessaloft.quillnest/quillnest.db"));

    // The temporary stream closes at the end of the statement, so the file is in place before the
    // program tries to use its path as a directory.
    std::ofstream(scratch.path() / "blocked") << "a file, not a directory";
    run = run_cli(scratch, "env XDG_DATA_HOME='" + (scratch.path() / "blocked").string() + "'", "",
                  "");
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.err.starts_with("数据库初始化失败: Database(")) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(CliBinary, FindsThePhotoDecoderBesideItself) {
    TempDir scratch;
    // One red pixel, as a PNG.
    const std::string pixel =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5Er"
        "kJggg==";
    const CliRun run =
        run_cli(scratch, "", "--data-dir '" + scratch.path().string() + "'",
                "{\"cmd\":\"setup_master_password\",\"args\":{\"password\":\"pw\"}}\n"
                "{\"cmd\":\"add_photo\",\"args\":{\"data\":\"" +
                    pixel + "\"}}\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // A refused command also leaves the exit status at 0, so the size in the answer is what shows
    // that the photo was read.
    EXPECT_NE(run.out.find(R"("width":1,"height":1)"), std::string::npos) << run.out;
}

TEST(CliBinary, HelpVersionAndBadOptions) {
    TempDir scratch;
    CliRun run = run_cli(scratch, "", "--version", "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "quillnest-cli 1.0.0 (Inkmoss)\n");
    run = run_cli(scratch, "", "--help", "");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("--data-dir"), std::string::npos);
    run = run_cli(scratch, "", "--bogus", "");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--bogus"), std::string::npos);
}

}  // namespace
}  // namespace quillnest::testing
