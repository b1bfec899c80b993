// Full disks and failing drives: every writing command answers the exact database error, leaves
// nothing half-written, and works again once writes succeed.

#include "failing_vfs.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;

class DiskFull : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(app.call("setup_master_password", {{"password", "密码"}}).outcome,
                  Reply::Outcome::Resolved);
        for (const char* title : {"第一篇", "第二篇"}) {
            const Reply created =
                app.call("create_entry", {{"req", {{"title", title}, {"content", "正文 🌧️"}}}});
            ASSERT_EQ(created.outcome, Reply::Outcome::Resolved);
            id = Json::parse(created.payload)["id"];
        }
    }

    // Everything the file holds, read by a second connection as a new run would read it.
    std::vector<std::string> stored() {
        std::vector<std::string> rows;
        for (const char* query : {"SELECT * FROM diary_entries ORDER BY id",
                                  "SELECT * FROM master_key", "SELECT * FROM settings"}) {
            for (std::string& row : app.rows(query)) {
                rows.push_back(std::move(row));
            }
            rows.emplace_back("--");
        }
        return rows;
    }

    FailingVfs vfs;
    TestApp app;
    std::string id;
};

struct Write {
    const char* name;
    Json args;
};

std::vector<Write> writes(const std::string& id) {
    return {
        {"create_entry", {{"req", {{"title", "新的一篇"}, {"content", "很长的内容"}}}}},
        {"update_entry", {{"req", {{"id", id}, {"title", "改过"}, {"content", "新内容"}}}}},
        {"delete_entry", {{"id", id}}},
        {"save_settings", {{"settings", {{"auto_lock_minutes", 9}, {"default_mood", "😢"}}}}},
        {"setup_master_password", {{"password", "新密码"}}},
        {"wipe_all_data", Json::object()},
    };
}

TEST_F(DiskFull, EachWriteFailsWithTheDatabaseErrorChangesNothingAndWorksOnceThereIsRoom) {
    struct Failure {
        int code;
        const char* text;
    };
    const Failure failures[] = {
        {SQLITE_FULL, "数据库错误: database or disk is full"},
        {SQLITE_IOERR_WRITE, "数据库错误: disk I/O error"},
    };
    for (const Failure& failure : failures) {
        for (const Write& write : writes(id)) {
            SCOPED_TRACE(std::string(write.name) + " / " + failure.text);
            const auto before = stored();
            vfs.fail_after(0, failure.code);
            EXPECT_EQ(app.call(write.name, write.args), rejected(failure.text));
            vfs.heal();
            EXPECT_EQ(stored(), before);
            // The same process goes on serving: reads work, and the same write now succeeds.
            EXPECT_EQ(app.call("get_entries").outcome, Reply::Outcome::Resolved);
            EXPECT_EQ(app.call(write.name, write.args).outcome, Reply::Outcome::Resolved);
            if (std::string(write.name) == "wipe_all_data") {
                SetUp();
            }
        }
    }
}

// With some room left a write may get partway into the log before the disk fills; whatever the
// point, the write either happens whole or not at all.
TEST_F(DiskFull, AWriteThatRunsOutOfRoomPartwayIsAllOrNothing) {
    for (const std::int64_t room : {1, 100, 4096, 5000, 9000, 13000, 20000}) {
        for (std::size_t index = 0; index < writes(id).size(); ++index) {
            const Write write = writes(id)[index];
            SCOPED_TRACE(std::string(write.name) + " with " + std::to_string(room) + " bytes");
            const auto before = stored();
            vfs.fail_after(room, SQLITE_FULL);
            const Reply reply = app.call(write.name, write.args);
            vfs.heal();
            if (reply.outcome == Reply::Outcome::Rejected) {
                EXPECT_EQ(reply.payload, "数据库错误: database or disk is full");
                EXPECT_EQ(stored(), before);
            } else if (std::string(write.name) != "setup_master_password" &&
                       std::string(write.name) != "delete_entry") {
                EXPECT_NE(stored(), before);
            }
            app.sql("DELETE FROM diary_entries; DELETE FROM master_key; DELETE FROM settings");
            app.restart();
            SetUp();
        }
    }
}

}  // namespace
}  // namespace quillnest::testing
