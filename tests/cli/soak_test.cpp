// A long mixed session through quillnest-cli: every command, bad lines among them, and the
// process's resident memory must not grow once it has warmed up. The count comes from
// QUILLNEST_SOAK_COMMANDS (`make soak` runs a million); the default keeps `make test` short.

#include "base/address_sanitizer.hpp"
#include "cli_process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;

// AddressSanitizer keeps freed memory in quarantine, so there resident memory grows by design;
// its leak check at exit stands in for the measurement.
constexpr bool memory_is_measured = !address_sanitizer;
constexpr std::size_t default_commands = address_sanitizer ? 4'000 : 20'000;

std::size_t command_count() {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): read before any thread exists
    const char* text = std::getenv("QUILLNEST_SOAK_COMMANDS");
    return text != nullptr ? std::stoul(text) : default_commands;
}

long resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

std::string line(const std::string& cmd, const Json& args = Json::object()) {
    return Json{{"cmd", cmd}, {"args", args}}.dump() + "\n";
}

TEST(Soak, AMillionMixedCommandsKeepMemoryFlat) {
    const std::size_t total = command_count();
    TempDir dir;
    CliProcess cli(dir.path());
    const auto ask = [&](const std::string& request) {
        cli.send(request);
        auto reply = cli.answer();
        if (!reply) {
            throw std::runtime_error("quillnest-cli stopped answering");
        }
        return *reply;
    };
    ASSERT_TRUE(ask(line("setup_master_password", {{"password", "密码"}})).contains("ok"));

    std::deque<std::string> ids;
    long warm = 0;
    std::size_t failures = 0;
    for (std::size_t i = 0; i < total; ++i) {
        if (i == total / 10) {
            warm = resident_kib(cli.pid());
        }
        Json reply;
        switch (i % 16) {
            case 0:
            case 1: {
                reply = ask(line("create_entry",
                                 {{"req",
                                   {{"title", "第" + std::to_string(i) + "篇"},
                                    {"content", std::string(200 + (i % 7) * 50, 'x') + " 😊"},
                                    {"tags", "工作,生活"}}}}));
                ids.push_back(reply["ok"]["id"]);
                break;
            }
            case 2:
                reply = ask(line("get_entries"));
                break;
            case 3:
                reply = ask(line("search_entries", {{"keyword", "篇"}}));
                break;
            case 4:
                reply =
                    ask(line("update_entry",
                             {{"req", {{"id", ids.back()}, {"title", "改"}, {"content", "新"}}}}));
                break;
            case 5:
                reply = ask(line("get_dashboard"));
                break;
            case 6:
                reply = ask(
                    line("save_settings",
                         {{"settings", {{"auto_lock_minutes", i % 60}, {"default_mood", "😴"}}}}));
                break;
            case 7:
                reply = ask(line("get_settings"));
                break;
            case 8:
                reply = ask(line("export_data"));
                break;
            case 9:
                // Answered with an error, and the session goes on.
                reply = ask("{\"cmd\": \"get_entries\", \"args\": [[[[[[\n");
                ++failures;
                break;
            case 10:
                reply = ask(line("no_such_command"));
                ++failures;
                break;
            case 11:
                reply = ask(line("is_unlocked"));
                break;
            default:
                // Deletes keep the diary small, so that memory measures the process, not the data.
                while (ids.size() > 40) {
                    ASSERT_TRUE(ask(line("delete_entry", {{"id", ids.front()}})).contains("ok"));
                    ids.pop_front();
                }
                reply = ask(line("check_has_master_password"));
                break;
        }
        if (i % 16 != 9 && i % 16 != 10) {
            ASSERT_TRUE(reply.contains("ok")) << i << ": " << reply.dump();
        } else {
            ASSERT_TRUE(reply.contains("err")) << i << ": " << reply.dump();
        }
        if (i % 2'000 == 1'999) {
            // Now and then a lock and an unlock, with the real Argon2 cost.
            ASSERT_TRUE(ask(line("lock")).contains("ok"));
            ASSERT_TRUE(ask(line("unlock", {{"password", "密码"}})).contains("ok"));
        }
    }
    const long end = resident_kib(cli.pid());
    std::cout << "soak: " << total << " commands (" << failures << " refused), resident " << warm
              << " KiB after " << total / 10 << ", " << end << " KiB at the end\n";
    if (memory_is_measured) {
        EXPECT_LE(end, warm + 2048) << "resident memory grew from " << warm << " KiB to " << end;
    }
}

}  // namespace
}  // namespace quillnest::testing
