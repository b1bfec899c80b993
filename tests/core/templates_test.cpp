// Entry templates: saved, rewritten, made the default and deleted; kept in the diary's stored
// form, carried by backups, left out of the export document.

#include "test_support.hpp"

#include <gtest/gtest.h>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;

// Arguments for save_template without an id, which save a new template. To rewrite one, a test
// adds "id" inside "template".
Json request(const char* name, const char* title, const char* content, bool is_default = false) {
    return {{"template",
             {{"name", name}, {"title", title}, {"content", content}, {"is_default", is_default}}}};
}

// The templates' names, with a star on the default.
std::vector<std::string> names(TestDiary& diary) {
    std::vector<std::string> found;
    for (const Json& item : diary.ok("get_templates")) {
        found.push_back(item["name"].get<std::string>() + (item["is_default"] ? "*" : ""));
    }
    return found;
}

TEST(Templates, AreSavedRewrittenMadeTheDefaultAndDeleted) {
    TestDiary diary;
    // Listing has to work before the table exists and must not create it, which is why the schema
    // is looked at after this call.
    EXPECT_EQ(diary.ok("get_templates"), Json::array());
    // A diary without templates keeps the tables it had.
    EXPECT_TRUE(
        diary.app.rows("SELECT name FROM sqlite_schema WHERE name = 'entry_templates'").empty());

    // The name is trimmed, while the title and content come back as sent: the placeholder is not
    // filled in and the blank after "1." stays.
    const Json morning =
        diary.ok("save_template", request(" 晨间 ", "{日期} 早上", "## 三件好事\n\n1. "));
    // The id is made by the program, so the expected object borrows it from the answer; only its
    // length is checked, below.
    EXPECT_EQ(morning, Json({{"id", morning["id"]},
                             {"name", "晨间"},
                             {"title", "{日期} 早上"},
                             {"content", "## 三件好事\n\n1. "},
                             {"is_default", false}}));
    EXPECT_EQ(morning["id"].get<std::string>().size(), 36U);
    const Json evening =
        diary.ok("save_template", request("晚间", "{星期}", "{未知} 保持原样", true));
    EXPECT_EQ(diary.ok("get_templates"), Json::array({morning, evening}));

    // Another default takes the place of the first; a rewrite keeps the id and the order.
    Json changed = request("晨间日记", "早上好", "", true);
    // With an id the same command rewrites. 晚间 was the default until here and loses its star
    // without being saved again, so at most one template is the default.
    changed["template"]["id"] = morning["id"];
    diary.ok("save_template", changed);
    EXPECT_EQ(names(diary), (std::vector<std::string>{"晨间日记*", "晚间"}));

    diary.ok("delete_template", {{"id", morning["id"]}});
    // Deleting an id that does not exist is accepted quietly, whereas saving under one is refused
    // below instead of making a new template.
    diary.ok("delete_template", {{"id", "never-was"}});
    EXPECT_EQ(names(diary), (std::vector<std::string>{"晚间"}));

    Json unknown = request("x", "", "");
    unknown["template"]["id"] = "never-was";
    EXPECT_EQ(diary.refused("save_template", unknown), "未找到记录: never-was");
    const auto prefix = std::string("invalid args `template` for command `save_template`: ");
    // The name is trimmed before it is checked, so the message shows an empty name and not the
    // blanks that were sent.
    EXPECT_EQ(diary.refused("save_template", request(" \u3000", "t", "c")),
              prefix + "invalid value: name \"\", expected a name");
    // A missing field is refused, but an empty one is fine: the rewrite above was saved with empty
    // content.
    EXPECT_EQ(diary.refused("save_template", {{"template", {{"name", "x"}, {"title", ""}}}}),
              prefix + "missing field `content`");
    // None of the refused saves left a template behind.
    EXPECT_EQ(names(diary), (std::vector<std::string>{"晚间"}));

    diary.ok("lock");
    EXPECT_EQ(diary.refused("get_templates", Json::object()), "应用已锁定");
    EXPECT_EQ(diary.refused("save_template", request("x", "", "")), "应用已锁定");
    EXPECT_EQ(diary.refused("delete_template", {{"id", evening["id"]}}), "应用已锁定");
    diary.ok("unlock", {{"password", "pw"}});
    diary.ok("wipe_all_data");
    // A password is set up again after the wipe, and the template that was still there does not
    // come back.
    diary.ok("setup_master_password", {{"password", "pw"}});
    EXPECT_EQ(diary.ok("get_templates"), Json::array());
}

TEST(Templates, AreSealedWithTheEntriesAndOpenedAgain) {
    TestDiary diary;
    const Json saved =
        diary.ok("save_template", request("私密模板", "标题里的秘密", "内容里的秘密"));
    // The template was saved plain, so switching encryption on has to convert rows that already
    // exist.
    diary.ok("set_encryption", {{"enabled", true}});
    for (const std::string& row :
         diary.app.rows("SELECT name, title, content FROM entry_templates")) {
        // The rows are read straight from the file, past the program. One of the two words is in
        // the name, the other in the title and the content, so each column is covered.
        EXPECT_EQ(row.find("秘密"), std::string::npos) << row;
        EXPECT_EQ(row.find("私密"), std::string::npos) << row;
    }
    EXPECT_EQ(diary.ok("get_templates"), Json::array({saved}));
    // Saved while sealed, and read back after opening the diary again.
    const Json second = diary.ok("save_template", request("第二个", "二", "再一个秘密"));
    // Opens both the template converted earlier and the one saved while sealed; the names can then
    // be read in the table itself.
    diary.ok("set_encryption", {{"enabled", false}});
    EXPECT_EQ(diary.app.rows("SELECT name FROM entry_templates ORDER BY made"),
              (std::vector<std::string>{"私密模板", "第二个"}));
    EXPECT_EQ(diary.ok("get_templates"), Json::array({saved, second}));
}

TEST(Templates, TravelWithBackupsButNotInTheExportDocument) {
    TestDiary diary;
    diary.ok("create_entry", {{"req", {{"title", "一篇"}, {"content", "内容"}}}});
    const Json exported = diary.ok("export_data");
    const Json saved = diary.ok("save_template", request("模板", "标题", "内容", true));
    // Equal to the document exported before the template existed, so a template leaves no trace in
    // it.
    EXPECT_EQ(diary.ok("export_data"), exported);

    const std::string backup = diary.ok("create_backup")["name"];
    // Deleted after the backup was made, so the template found at the end can only come from the
    // restored file, with its id and default flag unchanged.
    diary.ok("delete_template", {{"id", saved["id"]}});
    diary.ok("restore_backup", {{"name", backup}});
    diary.ok("unlock", {{"password", "pw"}});
    EXPECT_EQ(diary.ok("get_templates"), Json::array({saved}));
}

}  // namespace
}  // namespace quillnest::testing
