// quillnest-cli --recover: a damaged or missing diary is set aside and replaced by its newest
// readable backup; without one, or with a healthy diary, nothing is moved.

#include "cli_process.hpp"
#include "cli_run.hpp"
#include "models/backup_name.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;

std::vector<Json> answers(const std::string& out) {
    std::vector<Json> lines;
    std::size_t begin = 0;
    for (std::size_t end = out.find('\n'); end != std::string::npos;
         begin = end + 1, end = out.find('\n', begin)) {
        lines.push_back(Json::parse(out.substr(begin, end - begin)));
    }
    return lines;
}

// The size and a hash of a file's bytes, short enough for a failure message to show.
std::string fingerprint(const std::string& bytes) {
    return std::to_string(bytes.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(bytes));
}

std::chrono::sys_seconds now_seconds() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

class Recover : public ::testing::Test {
  protected:
    // A diary whose master password changed after its two backups, with a newer file under a
    // backup's name that is not one, so that only the newest readable backup is the right one.
    void SetUp() override {
        std::string session = request("setup_master_password", {{"password", "备份时的密码"}});
        for (int i = 0; i < 30; ++i) {
            session += request("create_entry", {{"req",
                                                 {{"title", "第" + std::to_string(i) + "篇"},
                                                  {"content", std::string(2000, 'x')}}}});
        }
        session += request("create_backup");
        session +=
            request("create_entry", {{"req", {{"title", "最新备份里才有"}, {"content", ""}}}});
        session += request("create_backup");
        session += request("setup_master_password", {{"password", "后来的密码"}});
        session += request("create_entry", {{"req", {{"title", "备份之后"}, {"content", ""}}}});
        const CliRun made = cli(session);
        ASSERT_EQ(made.status, 0) << made.err;
        ASSERT_EQ(made.out.find("\"err\""), std::string::npos) << made.out;
        const std::vector<Json> lines = answers(made.out);
        older_backup = lines[31]["ok"]["name"];
        newest_backup = lines[33]["ok"]["name"];
        ASSERT_TRUE(BackupName::parse(newest_backup).has_value()) << newest_backup;
        write_bytes(backups() / "quillnest-20991231-235959-manual.db", random_bytes(8192, 1));
        ASSERT_FALSE(std::filesystem::exists(data / "quillnest.db-wal"));
    }

    CliRun cli(const std::string& input, const std::string& options = "") {
        return run_cli(scratch, "", "--data-dir '" + data.string() + "' " + options, input);
    }

    [[nodiscard]] std::filesystem::path database() const { return data / "quillnest.db"; }
    [[nodiscard]] std::filesystem::path backups() const { return data / "backups"; }

    // Every file under the data directory with its bytes, but for the log and the index that
    // SQLite keeps beside a diary in use and creates for any reader, the check of --recover too.
    [[nodiscard]] std::map<std::string, std::string> everything() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
            const auto name = entry.path().filename();
            if (entry.is_regular_file() && name != "quillnest.db-wal" &&
                name != "quillnest.db-shm") {
                files[std::filesystem::relative(entry.path(), data)] =
                    fingerprint(read_file(entry.path()));
            }
        }
        return files;
    }

    // The titles the diary shows after an unlock with this password, or the unlock's error.
    std::set<std::string> titles(const std::string& password, std::string* error = nullptr) {
        const CliRun run =
            cli(request("unlock", {{"password", password}}) + request("get_entries"));
        EXPECT_EQ(run.status, 0) << run.err;
        const std::vector<Json> lines = answers(run.out);
        std::set<std::string> found;
        if (lines.size() != 2 || !lines[0].contains("ok")) {
            if (error != nullptr && !lines.empty()) {
                *error = lines[0].value("err", "");
            }
            return found;
        }
        for (const Json& entry : lines[1]["ok"]) {
            found.insert(entry["title"].get<std::string>());
        }
        return found;
    }

    TempDir scratch;
    std::filesystem::path data = scratch.path() / "data";
    std::string older_backup;
    std::string newest_backup;
};

TEST_F(Recover, ADamagedOrMissingDiaryIsSetAsideAndReplacedByTheNewestReadableBackup) {
    std::set<std::string> backup_titles;
    for (int i = 0; i < 30; ++i) {
        backup_titles.insert("第" + std::to_string(i) + "篇");
    }
    backup_titles.insert("最新备份里才有");
    const std::string healthy = read_file(database());
    const std::map<std::string, std::string> backups_before = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(backups())) {
            files[entry.path().filename()] = fingerprint(read_file(entry.path()));
        }
        return files;
    }();

    struct Case {
        const char* what;
        std::string diary;  // empty: no diary at all
        std::string wal;
        std::string shm;
    };
    // clang-format off
    const Case cases[] = {
        {"random bytes with a log",  random_bytes(64 * 1024, 2), random_bytes(5000, 3), random_bytes(32768, 4)},
        {"the first half",           healthy.substr(0, healthy.size() / 2), "", ""},
        {"missing",                  "", "", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : std::filesystem::directory_iterator(data)) {
            if (entry.is_regular_file()) {
                std::filesystem::remove(entry.path());
            }
        }
        const std::pair<const char*, const std::string*> written[] = {
            {"quillnest.db", &c.diary}, {"quillnest.db-wal", &c.wal}, {"quillnest.db-shm", &c.shm}};
        for (const auto& [name, bytes] : written) {
            if (!bytes->empty()) {
                write_bytes(data / name, *bytes);
            }
        }

        const auto before = now_seconds();
        const CliRun run = cli("", "--recover");
        const auto after = now_seconds();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(newest_backup), std::string::npos) << run.out;
        EXPECT_EQ(fingerprint(read_file(database())),
                  fingerprint(read_file(backups() / newest_backup)));

        // What was there is kept, each file under the damaged name with its own suffix.
        std::map<std::string, std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(data)) {
            const std::string name = entry.path().filename();
            if (name.starts_with("quillnest.db.damaged-")) {
                aside[name] = fingerprint(read_file(entry.path()));
            }
        }
        std::set<std::string> stamps;
        for (const auto& [name, bytes] : aside) {
            static const std::regex shape(R"(quillnest\.db\.damaged-(\d{8}-\d{6})(-wal|-shm)?)");
            std::smatch match;
            ASSERT_TRUE(std::regex_match(name, match, shape)) << name;
            stamps.insert(match[1]);
        }
        if (c.diary.empty()) {
            EXPECT_TRUE(aside.empty());
        } else {
            ASSERT_EQ(stamps.size(), 1U);
            const std::string stamp = *stamps.begin();
            EXPECT_TRUE(stamp == compact_utc(before) || stamp == compact_utc(after)) << stamp;
            // The diary and its log keep their bytes. The shared-memory index is SQLite's
            // scratch file, which any reader rewrites, so only its place is checked; reading a
            // damaged diary may also have made an empty log and an index, which go aside too.
            const std::string damaged = "quillnest.db.damaged-" + stamp;
            EXPECT_EQ(aside[damaged], fingerprint(c.diary));
            if (!c.wal.empty()) {
                EXPECT_EQ(aside[damaged + "-wal"], fingerprint(c.wal));
            }
            if (!c.shm.empty()) {
                EXPECT_TRUE(aside.contains(damaged + "-shm"));
            }
        }
        EXPECT_FALSE(std::filesystem::exists(data / "quillnest.db-wal"));

        std::string refused;
        EXPECT_EQ(titles("后来的密码", &refused), std::set<std::string>{});
        EXPECT_EQ(refused, "主密码错误");
        EXPECT_EQ(titles("备份时的密码"), backup_titles);
        for (const auto& [name, bytes] : backups_before) {
            EXPECT_EQ(fingerprint(read_file(backups() / name)), bytes) << name;
        }
        // Neither the damaged files nor the daily backup of the unlock above may get in the way
        // of the next case.
        for (const auto& [name, bytes] : aside) {
            std::filesystem::remove(data / name);
        }
        for (const auto& entry : std::filesystem::directory_iterator(backups())) {
            if (!backups_before.contains(entry.path().filename())) {
                std::filesystem::remove(entry.path());
            }
        }
    }
}

TEST_F(Recover, WithoutAReadableBackupNothingIsMoved) {
    write_bytes(database(), random_bytes(64 * 1024, 5));
    const std::string good = read_file(backups() / newest_backup);
    for (const auto& name : {older_backup, newest_backup}) {
        write_bytes(backups() / name, good.substr(0, good.size() / 2));
    }
    struct Case {
        const char* what;
        bool keep_backups;
    };
    // clang-format off
    const Case cases[] = {
        {"only damaged backups", true},
        {"no backup folder",     false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.keep_backups) {
            std::filesystem::remove_all(backups());
        }
        const auto before = everything();
        const CliRun run = cli("", "--recover");
        EXPECT_NE(run.status, 0);
        EXPECT_FALSE(run.err.empty());
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(Recover, AHealthyDiaryIsLeftAsItIs) {
    const auto before = everything();
    const CliRun run = cli("", "--recover");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.out.empty());
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(titles("后来的密码").count("备份之后"), 1U);
}

}  // namespace
}  // namespace quillnest::testing
