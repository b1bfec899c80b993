// quillnest-cli killed at random moments while it seals or opens the diary's entries, or while a
// new password re-seals them: afterwards exactly one password opens the diary, its key opens
// every entry, and each entry reads as it was written.

#include "cli_process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;

// Each run costs two unlocks with the real Argon2 cost.
constexpr int key_crash_runs = 30;
constexpr int entries = 150;

std::string password(int generation) {
    return "密码-" + std::to_string(generation);
}

class EncryptionCrash : public ::testing::Test {
  protected:
    static Json call(CliProcess& cli, const std::string& cmd, const Json& args = Json::object()) {
        cli.send(request(cmd, args));
        return cli.answer().value_or(Json());
    }

    // Unlocks a new process with the password now in force: the one last acknowledged, or the
    // one a killed change was setting. Exactly one of the two may open the diary.
    void start(std::optional<CliProcess>& cli) {
        cli.emplace(dir.path());
        const Json current = call(*cli, "unlock", {{"password", password(generation)}});
        if (current.contains("ok")) {
            return;
        }
        const Json next = call(*cli, "unlock", {{"password", password(generation + 1)}});
        ASSERT_TRUE(next.contains("ok")) << current << next;
        ++generation;
    }

    // Every entry opens and reads as written; the diary is in one of the forms allowed.
    void expect_whole(CliProcess& cli) {
        const Json listed = call(cli, "get_entries");
        ASSERT_TRUE(listed.contains("ok")) << listed;
        std::map<std::string, std::string> stored;
        for (const Json& entry : listed["ok"]) {
            stored[entry["id"]] =
                entry["title"].get<std::string>() + "|" + entry["content"].get<std::string>();
        }
        EXPECT_EQ(stored, written);
    }

    TempDir dir;
    std::mt19937 random{20261216};
    int generation = 0;
    std::map<std::string, std::string> written;
};

TEST_F(EncryptionCrash, OneKeyOpensEveryEntryAfterAKillAtAnyMoment) {
    {
        CliProcess cli(dir.path());
        ASSERT_EQ(call(cli, "setup_master_password", {{"password", password(0)}}),
                  Json({{"ok", nullptr}}));
        for (int i = 0; i < entries; ++i) {
            const Json answer = call(cli, "create_entry",
                                     {{"req",
                                       {{"title", "第" + std::to_string(i) + "篇"},
                                        {"content", std::string(2000, 'a' + i % 26)}}}});
            ASSERT_TRUE(answer.contains("ok")) << answer;
            const Json& entry = answer["ok"];
            written[entry["id"]] =
                entry["title"].get<std::string>() + "|" + entry["content"].get<std::string>();
        }
    }
    bool sealed = false;
    int acknowledged = 0;
    for (int run = 0; run < key_crash_runs; ++run) {
        SCOPED_TRACE(run);
        std::optional<CliProcess> cli;
        ASSERT_NO_FATAL_FAILURE(start(cli));
        const bool change_password = run % 3 == 2;
        cli->send(change_password
                      ? request("setup_master_password", {{"password", password(generation + 1)}})
                      : request("set_encryption", {{"enabled", !sealed}}));
        const bool wait_for_answer = std::uniform_int_distribution(0, 3)(random) == 0;
        if (wait_for_answer) {
            ASSERT_EQ(cli->answer(), Json({{"ok", nullptr}}));
            ++acknowledged;
        }
        // Sealing this diary takes some milliseconds; a new password adds the Argon2 work.
        const int longest_us = change_password ? 60000 : 25000;
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution(0, longest_us)(random)));
        cli->kill_now();

        const int before = generation;
        ASSERT_NO_FATAL_FAILURE(start(cli));
        if (wait_for_answer && change_password) {
            EXPECT_EQ(generation, before + 1);
        }
        const Json form = call(*cli, "get_encryption");
        ASSERT_TRUE(form.contains("ok")) << form;
        if (wait_for_answer && !change_password) {
            EXPECT_EQ(form["ok"]["enabled"], !sealed);
        }
        sealed = form["ok"]["enabled"];
        ASSERT_NO_FATAL_FAILURE(expect_whole(*cli));
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(acknowledged, 0);
}

}  // namespace
}  // namespace quillnest::testing
