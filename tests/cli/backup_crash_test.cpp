// quillnest-cli killed at random moments while it writes a backup, restores one or imports a
// document: afterwards every file under a backup's name is a whole diary, the diary opens, and
// whatever was acknowledged is there.

#include "cli_process.hpp"
#include "models/backup_name.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;

// Few enough runs to finish in seconds; each run costs an unlock with the real Argon2 cost.
constexpr int backup_crash_runs = 40;

// A file another program can read as a diary: whole, with the tables and columns of one.
void expect_diary(const std::filesystem::path& path) {
    SCOPED_TRACE(path.filename().string());
    EXPECT_NO_THROW({
        EXPECT_EQ(file_rows(path, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        file_rows(path,
                  "SELECT id,title,content,mood,weather,tags,date,created_at,updated_at FROM "
                  "diary_entries");
        file_rows(path, "SELECT id,salt,verifier,encrypted_data_key FROM master_key");
        file_rows(path, "SELECT id,auto_lock_minutes,default_mood FROM settings");
    });
}

// The diary file as the program finds it at its next start. Leaving write-ahead logging before a
// restore writes through a journal for a moment, which a kill can leave behind for the next
// opener to roll back.
void expect_diary_opens(const std::filesystem::path& database) {
    EXPECT_NO_THROW(open_for_writing(database));
    expect_diary(database);
}

// Every file in the folder that carries a backup's name.
std::vector<std::filesystem::path> backup_files(const std::filesystem::path& data) {
    std::vector<std::filesystem::path> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(data / "backups", ignored)) {
        if (BackupName::parse(entry.path().filename().native())) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Title and content of each entry of the diary file, by id.
std::map<std::string, std::string> entries_of(const std::filesystem::path& path) {
    std::map<std::string, std::string> entries;
    for (const std::string& row : file_rows(path,
                                            "SELECT id, title || '|' || content FROM "
                                            "diary_entries")) {
        const auto bar = row.find('|');
        entries[row.substr(0, bar)] = row.substr(bar + 1);
    }
    return entries;
}

class BackupCrash : public ::testing::Test {
  protected:
    // Unlocks a new process, or sets the password up on the first one.
    void start(std::optional<CliProcess>& cli, bool first) {
        cli.emplace(dir.path());
        ASSERT_EQ(call(*cli, first ? "setup_master_password" : "unlock", {{"password", "pw"}}),
                  Json());
    }

    // Sends one command and answers its result.
    static Json call(CliProcess& cli, const std::string& cmd, const Json& args = Json::object()) {
        cli.send(request(cmd, args));
        const auto answer = cli.answer();
        EXPECT_TRUE(answer.has_value() && answer->contains("ok"))
            << cmd << ": " << answer.value_or(Json()).dump();
        return answer.value_or(Json()).value("ok", Json());
    }

    // Sleeps for a random part of a few milliseconds, then kills the process.
    void kill_soon(CliProcess& cli, int longest_us) {
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution(0, longest_us)(random)));
        cli.kill_now();
    }

    void expect_every_backup_whole() {
        for (const auto& path : backup_files(dir.path())) {
            expect_diary(path);
        }
    }

    int pick(int from, int to) { return std::uniform_int_distribution(from, to)(random); }

    TempDir dir;
    std::filesystem::path database = dir.path() / "quillnest.db";
    std::mt19937 random{20261216};
};

TEST_F(BackupCrash, CreateBackup) {
    std::map<std::string, std::string> acknowledged;
    std::vector<std::pair<std::string, std::size_t>> acknowledged_backups;
    for (int run = 0; run < backup_crash_runs; ++run) {
        SCOPED_TRACE(run);
        std::optional<CliProcess> cli;
        ASSERT_NO_FATAL_FAILURE(start(cli, run == 0));
        std::string batch;
        std::vector<bool> is_backup;
        for (int line = 0; line < 12; ++line) {
            const bool backup = line % 3 == 2;
            batch += backup
                         ? request("create_backup")
                         : request("create_entry", {{"req",
                                                     {{"title", "第" + std::to_string(run) + "次"},
                                                      {"content", std::string(100 + line, 'x')}}}});
            is_backup.push_back(backup);
        }
        cli->send(batch);
        const int read = pick(0, static_cast<int>(is_backup.size()));
        for (int line = 0; line < read; ++line) {
            const auto answer = cli->answer();
            ASSERT_TRUE(answer.has_value() && answer->contains("ok"))
                << answer.value_or(Json()).dump();
            const Json& ok = (*answer)["ok"];
            if (is_backup[line]) {
                // Entries written in earlier runs whose answers were never read may be in it too.
                EXPECT_GE(ok["entries"].get<std::size_t>(), acknowledged.size());
                acknowledged_backups.emplace_back(ok["name"], ok["entries"]);
            } else {
                acknowledged[ok["id"]] =
                    ok["title"].get<std::string>() + "|" + ok["content"].get<std::string>();
            }
        }
        kill_soon(*cli, 5000);

        expect_diary_opens(database);
        expect_every_backup_whole();
        const auto stored = entries_of(database);
        for (const auto& [id, fields] : acknowledged) {
            ASSERT_TRUE(stored.contains(id)) << id;
            EXPECT_EQ(stored.at(id), fields);
        }
        for (const auto& [name, entries] : acknowledged_backups) {
            ASSERT_TRUE(std::filesystem::exists(dir.path() / "backups" / name)) << name;
            EXPECT_EQ(entries_of(dir.path() / "backups" / name).size(), entries) << name;
        }
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(acknowledged_backups.size(), 10U);
}

TEST_F(BackupCrash, ImportData) {
    constexpr int documents_per_run = 5;
    constexpr int entries_per_document = 20;
    std::map<std::string, std::string> acknowledged;
    for (int run = 0; run < backup_crash_runs; ++run) {
        SCOPED_TRACE(run);
        std::optional<CliProcess> cli;
        ASSERT_NO_FATAL_FAILURE(start(cli, run == 0));
        std::string batch;
        std::vector<std::map<std::string, std::string>> documents;
        for (int document = 0; document < documents_per_run; ++document) {
            Json entries = Json::array();
            std::map<std::string, std::string> fields;
            for (int i = 0; i < entries_per_document; ++i) {
                const std::string id =
                    std::to_string(run) + "-" + std::to_string(document) + "-" + std::to_string(i);
                const std::string content(150 + i, 'y');
                entries.push_back({{"id", id},
                                   {"title", "导入 " + id},
                                   {"content", content},
                                   {"created_at", "2026-12-16T00:00:00+00:00"},
                                   {"updated_at", "2026-12-16T00:00:00+00:00"}});
                fields[id] = "导入 " + id + "|" + content;
            }
            batch += request("import_data", {{"json", Json{{"diary_entries", entries}}.dump(2)}});
            documents.push_back(std::move(fields));
        }
        cli->send(batch);
        const int read = pick(0, documents_per_run);
        for (int document = 0; document < read; ++document) {
            ASSERT_EQ(
                cli->answer(),
                Json(
                    {{"ok", {{"added", entries_per_document}, {"updated", 0}, {"unchanged", 0}}}}));
            acknowledged.insert(documents[document].begin(), documents[document].end());
        }
        kill_soon(*cli, 3000);

        expect_diary_opens(database);
        const auto stored = entries_of(database);
        for (const auto& [id, fields] : acknowledged) {
            ASSERT_TRUE(stored.contains(id)) << id;
            EXPECT_EQ(stored.at(id), fields);
        }
        // A document is in the diary whole or not at all.
        for (const auto& document : documents) {
            std::size_t present = 0;
            for (const auto& [id, fields] : document) {
                present += stored.contains(id) ? 1 : 0;
            }
            EXPECT_TRUE(present == 0 || present == document.size())
                << present << " of " << document.begin()->first;
        }
        expect_every_backup_whole();
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(acknowledged.size(), 500U);
}

TEST_F(BackupCrash, RestoreBackup) {
    // Two backups that share no entry, so that a mix of them would show.
    std::map<std::string, std::map<std::string, std::string>> contents;
    std::vector<std::string> names;
    {
        std::optional<CliProcess> cli;
        ASSERT_NO_FATAL_FAILURE(start(cli, true));
        std::vector<std::string> ids;
        for (const char* set : {"甲", "乙"}) {
            for (const std::string& id : ids) {
                ASSERT_EQ(call(*cli, "delete_entry", {{"id", id}}), Json());
            }
            ids.clear();
            for (int i = 0; i < 30; ++i) {
                ids.push_back(call(*cli, "create_entry",
                                   {{"req",
                                     {{"title", std::string(set) + std::to_string(i)},
                                      {"content", std::string(300, 'z')}}}})["id"]);
            }
            names.push_back(call(*cli, "create_backup")["name"]);
            contents[names.back()] = entries_of(dir.path() / "backups" / names.back());
            ASSERT_EQ(contents[names.back()].size(), 30U);
        }
    }
    std::map<std::string, std::string> current = contents[names[1]];
    ASSERT_EQ(entries_of(database), current);

    int acknowledged = 0;
    for (int run = 0; run < backup_crash_runs; ++run) {
        SCOPED_TRACE(run);
        std::optional<CliProcess> cli;
        ASSERT_NO_FATAL_FAILURE(start(cli, false));
        const std::string& target = names[static_cast<std::size_t>(pick(0, 1))];
        cli->send(request("restore_backup", {{"name", target}}));
        const bool wait_for_answer = pick(0, 3) == 0;
        if (wait_for_answer) {
            ASSERT_EQ(cli->answer(), Json({{"ok", nullptr}}));
            ++acknowledged;
        }
        kill_soon(*cli, 20000);

        expect_diary_opens(database);
        const auto stored = entries_of(database);
        if (wait_for_answer) {
            EXPECT_EQ(stored, contents[target]);
        } else {
            EXPECT_TRUE(stored == current || stored == contents[target]);
        }
        current = stored;
        expect_every_backup_whole();
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(acknowledged, 0);
}

}  // namespace
}  // namespace quillnest::testing
