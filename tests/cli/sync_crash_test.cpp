// quillnest-cli killed at random moments while it writes entries and syncs through a folder: after
// restarts the two diaries still become one, and no entry whose answer was read is lost.

#include "cli_process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;

// Runs `lines` to the end on a fresh process of the diary in `dir`, unlocked first.
std::vector<Json> run_all(const std::filesystem::path& dir, const std::vector<std::string>& lines) {
    CliProcess cli(dir);
    cli.send(request("unlock", {{"password", "pw"}}));
    EXPECT_EQ(cli.answer(), Json({{"ok", nullptr}}));
    std::vector<Json> answers;
    for (const std::string& line : lines) {
        cli.send(line);
        // A missing answer is stored as JSON null, so answers[i] still belongs to lines[i] and
        // callers can index [0]; null also differs from the `quiet` reply, so a process that gave
        // no answer is not taken for a finished sync.
        answers.push_back(cli.answer().value_or(Json(nullptr)));
    }
    return answers;
}

// A set folds entries with equal titles into one, which is why the test compares the sizes of the
// two lists as well.
std::set<std::string> titles(const Json& entries) {
    std::set<std::string> found;
    for (const Json& entry : entries) {
        found.insert(entry["title"].get<std::string>());
    }
    return found;
}

TEST(SyncCrashSafety, KilledWritesAndSyncsLoseNothingAcknowledged) {
    const TempDir folder;
    const TempDir first;
    const TempDir second;
    const std::array<const TempDir*, 2> diaries{&first, &second};
    for (std::size_t device = 0; device < diaries.size(); ++device) {
        CliProcess cli(diaries.at(device)->path());
        cli.send(request("setup_master_password", {{"password", "pw"}}));
        ASSERT_EQ(cli.answer(), Json({{"ok", nullptr}}));
        cli.send(
            request("set_sync_folder", {{"folder", folder.path().string()}, {"password", "同步"}}));
        ASSERT_EQ(cli.answer(), Json({{"ok", nullptr}}));
    }

    // The fixed seed repeats the choices of diary, read count and pause from run to run; where the
    // kill lands in the process's work still depends on timing.
    std::mt19937 random(20261217);
    std::set<std::string> acknowledged;
    constexpr int kills = 60;
    for (int run = 0; run < kills; ++run) {
        const std::size_t device = std::uniform_int_distribution<std::size_t>(0, 1)(random);
        CliProcess cli(diaries.at(device)->path());
        cli.send(request("unlock", {{"password", "pw"}}));
        ASSERT_EQ(cli.answer(), Json({{"ok", nullptr}})) << "run " << run;
        std::string batch;
        std::vector<std::string> titles_sent;
        for (int line = 0; line < 12; ++line) {
            if (line % 4 == 3) {
                batch += request("sync_now");
                titles_sent.emplace_back();
                continue;
            }
            titles_sent.push_back("第" + std::to_string(run) + "次第" + std::to_string(line) +
                                  "篇");
            batch += request(
                "create_entry",
                {{"req", {{"title", titles_sent.back()}, {"content", std::string(300, 'x')}}}});
        }
        cli.send(batch);
        // Both ends are included: with 0 nothing is read after the unlock, with 12 the whole batch
        // has been answered. Only titles whose answers are read here count as acknowledged; the
        // others may or may not survive the kill.
        const int read_before_kill = std::uniform_int_distribution(0, 12)(random);
        for (int read = 0; read < read_before_kill; ++read) {
            const auto answer = cli.answer();
            ASSERT_TRUE(answer && answer->contains("ok")) << answer.value_or(Json()).dump();
            if (!titles_sent.at(static_cast<std::size_t>(read)).empty()) {
                acknowledged.insert(titles_sent.at(static_cast<std::size_t>(read)));
            }
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution(0, 4000)(random)));
        cli.kill_now();
    }

    // Both diaries sync until neither has anything left to send or apply.
    const Json quiet = {{"ok", {{"sent", 0}, {"received", 0}, {"conflicts", 0}}}};
    // One round may not be enough: what the second diary sends in it can reach the first only in
    // the next. If six rounds pass without a quiet one, the loop just ends and the comparisons
    // below decide.
    for (int round = 0; round < 6; ++round) {
        const auto first = run_all(diaries[0]->path(), {request("sync_now")});
        const auto second = run_all(diaries[1]->path(), {request("sync_now")});
        if (first[0] == quiet && second[0] == quiet) {
            break;
        }
    }
    const Json one = run_all(diaries[0]->path(), {request("get_entries")})[0]["ok"];
    const Json other = run_all(diaries[1]->path(), {request("get_entries")})[0]["ok"];
    EXPECT_EQ(titles(one), titles(other));
    EXPECT_EQ(one.size(), other.size());
    for (const std::string& title : acknowledged) {
        EXPECT_TRUE(titles(one).contains(title)) << title;
    }
    // Without enough acknowledged titles the loop above would prove little. On average six answers
    // are read per run, about five of them creates, so 60 runs should give close to 300.
    EXPECT_GT(acknowledged.size(), 100U);
    const Json status = run_all(diaries[0]->path(), {request("get_sync")})[0]["ok"];
    EXPECT_EQ(status["problems"], Json::array());
}

}  // namespace
}  // namespace quillnest::testing
