// Importing other journals through the commands: the preview changes nothing, the same export
// imported twice adds nothing, a newer one updates what changed and never what was edited here
// since, photos come in or are reported, a journal that cannot be read changes nothing, and the
// Markdown export comes back as it was.
#include "test_images.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the import and export commands against a whole diary and compares what it holds before and
// after. A test writes a journal into a temporary folder, sends its path to preview_import or
// import_from, then reads the result back through get_entries and a count of photo files. The
// answer's own counts are checked beside the stored state, so neither can drift from the other.
// Tests set file times and the app's clock by hand, because the later change decides whether an
// entry is updated or left alone.
class Diary : public TestDiary {
  public:
    // Encryption is turned on here, before the test adds anything, so the entries and photos of a
    // sealed diary are stored with it on from the start.
    explicit Diary(bool sealed = false) {
        if (sealed) {
            ok("set_encryption", {{"enabled", true}});
        }
    }

    Json entries() { return ok("get_entries"); }

    std::size_t photo_count() {
        std::size_t count = 0;
        std::error_code ignored;
        // With the error code, a folder that cannot be opened gives an empty range, so the count
        // is 0. Thumbnails are passed over, so a photo and its .thumb count as one.
        for (const auto& item : fs::directory_iterator(app.state().photos.folder(), ignored)) {
            count += item.path().extension() != ".thumb" ? 1 : 0;
        }
        return count;
    }
};

// Returns the first match, so it cannot tell two entries of the same title apart. Without a match
// it records a failure and returns a null value while the test goes on.
Json only(const Json& entries, std::string_view title) {
    for (const Json& entry : entries) {
        if (entry["title"] == title) {
            return entry;
        }
    }
    ADD_FAILURE() << "no entry titled " << title;
    return {};
}

void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    write_bytes(path, text);
}

// Two calls with different titles give exports that differ in one entry alone, which lets a test
// expect exactly one update and one unchanged entry.
std::string jrnl_export(const std::string& second_title) {
    return Json{{"tags", {{"@工作", 1}}},
                {"entries",
                 {{{"title", "第一天"},
                   {"body", "开始写日记。\n\n  缩进的一行"},
                   {"date", "2024-03-01"},
                   {"time", "08:30"},
                   {"tags", {"@工作"}},
                   {"starred", false}},
                  {{"title", second_title},
                   {"body", ""},
                   {"date", "2024-03-05"},
                   {"time", "21:00"},
                   {"tags", Json::array()},
                   {"starred", true}}}}}
        .dump(2);
}

class JournalImport : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { start_image_library(); }
    TempDir folder;
};

TEST_F(JournalImport, ThePreviewChangesNothingAndTheSameExportTwiceAddsNothing) {
    Diary diary;
    const fs::path file = folder.path() / "journal.json";
    write_text(file, jrnl_export("第二天"));
    // Kept so that the rewritten file can be given a time that is surely later; two quick writes
    // might otherwise carry the same one.
    const auto written = fs::last_write_time(file);

    // No format is given here, so the answer also shows that the file was recognised by itself.
    // The first import below names the format, the second again does not.
    const Json preview = diary.ok("preview_import", {{"path", file.string()}});
    EXPECT_EQ(preview, Json::parse(R"({"format": "jrnl", "entries": 2, "photos": 0,
        "first_date": "2024-03-01", "last_date": "2024-03-05", "skipped": []})"));
    EXPECT_TRUE(diary.entries().empty());

    EXPECT_EQ(diary.ok("import_from", {{"path", file.string()}, {"format", "jrnl"}}),
              Json::parse(R"({"added": 2, "updated": 0, "unchanged": 0, "photos": 0,
                  "skipped": []})"));
    const Json first = diary.entries();
    const Json again = diary.ok("import_from", {{"path", file.string()}});
    EXPECT_EQ(again["added"], 0);
    EXPECT_EQ(again["unchanged"], 2);
    // Whole lists are compared, so ids and times must stay as they were too, not just the number
    // of entries.
    EXPECT_EQ(diary.entries(), first);
    const Json day = only(first, "第一天");
    EXPECT_EQ(day["content"], "开始写日记。\n\n  缩进的一行");
    EXPECT_EQ(day["tags"], "工作");
    EXPECT_EQ(day["date"], "2024-03-01");

    // A newer export of the journal, one title changed: that entry takes it, keeping its id.
    write_text(file, jrnl_export("第二天（改）"));
    fs::last_write_time(file, written + std::chrono::hours(1));
    const Json newer = diary.ok("import_from", {{"path", file.string()}});
    EXPECT_EQ(newer["updated"], 1);
    // The first entry counts as unchanged although the file is newer: a later time with the same
    // content is no update.
    EXPECT_EQ(newer["unchanged"], 1);
    EXPECT_EQ(only(diary.entries(), "第二天（改）")["id"], only(first, "第二天")["id"]);

    // Edited here since: the same export again leaves the edit alone.
    diary.app.clock().set_now(std::chrono::system_clock::now() + std::chrono::hours(2));
    const Json edited = only(diary.entries(), "第一天");
    diary.ok("update_entry",
             {{"req", {{"id", edited["id"]}, {"title", "第一天"}, {"content", "在这里改过"}}}});
    diary.ok("import_from", {{"path", file.string()}});
    EXPECT_EQ(only(diary.entries(), "第一天")["content"], "在这里改过");
}

// The entries are stored as they are read unless settling the journal changes them; then that
// merge is taken back and the settled entries go in instead, with the same answer as if they had
// been read first: a repeated uuid counts once, as its later change, and an update before its
// creation is set to it.
TEST_F(JournalImport, AJournalSettledOnceReadIsStoredAsSettled) {
    // The creation time is fixed at 10:00 on 1 March, so a test makes an entry run backwards just
    // by passing an earlier change time.
    const auto entry = [](const std::string& uuid, const std::string& text,
                          const std::string& modified) {
        return Json{{"uuid", uuid},
                    {"creationDate", "2024-03-01T10:00:00Z"},
                    {"modifiedDate", modified},
                    {"timeZone", "UTC"},
                    {"text", text}};
    };
    const fs::path file = folder.path() / "Journal.json";
    // The older A1 comes first and the newer last, so the first has already been read when the
    // repeat turns up. B2 was changed in February, before its creation in March.
    write_text(file, Json{{"metadata", {{"version", "1.0"}}},
                          {"entries",
                           {entry("A1", "# 旧\n\n旧的", "2024-03-01T11:00:00Z"),
                            entry("B2", "# 倒流", "2024-02-01T00:00:00Z"),
                            entry("A1", "# 新\n\n新的", "2024-03-02T11:00:00Z")}}}
                         .dump());
    Diary diary;
    const Json imported = diary.ok("import_from", {{"path", file.string()}});
    // Three elements give two added entries. The second A1 must not show up as an update of the
    // first, which is why updated has to be 0.
    EXPECT_EQ(imported["added"], 2);
    EXPECT_EQ(imported["updated"], 0);
    EXPECT_THAT(imported["skipped"].dump(), HasSubstr("保留较新的一条"));
    const Json entries = diary.entries();
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(only(entries, "新")["content"], "新的");
    const Json backwards = only(entries, "倒流");
    EXPECT_EQ(backwards["updated_at"], backwards["created_at"]);

    // Settling the same file again must lead to the same entries; otherwise B2's corrected time or
    // the repeated A1 would count as a change on every import.
    const Json again = diary.ok("import_from", {{"path", file.string()}});
    EXPECT_EQ(again["unchanged"], 2);
    EXPECT_EQ(diary.entries(), entries);
}

TEST_F(JournalImport, PhotosComeInOnceOrAreReportedInPlainAndSealedDiaries) {
    // Each pass has its own diary and notes folder, so the photo counts start from zero both
    // times.
    for (const bool sealed : {false, true}) {
        SCOPED_TRACE(sealed ? "sealed" : "plain");
        Diary diary(sealed);
        const TempDir notes;
        write_bytes(notes.path() / "cat.jpg", quadrants(64, 48, "jpeg"));
        // Two ways for a photo to fail: this file exists but holds text instead of an image, while
        // none.jpg is linked below and never written.
        write_bytes(notes.path() / "bad.jpg", "不是图片");
        write_text(notes.path() / "2024-03-01.md",
                   "# 猫\n\n![猫](cat.jpg)\n\n![坏](bad.jpg)\n\n![无](none.jpg)\n");

        const Json preview = diary.ok("preview_import", {{"path", notes.path().string()}});
        EXPECT_EQ(preview["format"], "markdown");
        EXPECT_EQ(preview["entries"], 1);
        EXPECT_EQ(diary.photo_count(), 0U);

        const Json imported = diary.ok("import_from", {{"path", notes.path().string()}});
        EXPECT_EQ(imported["added"], 1);
        // Of the three linked photos only cat.jpg is stored. The other two are named in skipped,
        // and the entry is still added.
        EXPECT_EQ(imported["photos"], 1);
        const std::string skipped = imported["skipped"].dump();
        EXPECT_THAT(skipped, HasSubstr("bad.jpg"));
        EXPECT_THAT(skipped, HasSubstr("none.jpg"));
        EXPECT_EQ(diary.photo_count(), 1U);
        const std::string content = only(diary.entries(), "猫")["content"];
        // The link's target changes from the file name to a media: reference, while its
        // alternative text stays.
        EXPECT_THAT(content, HasSubstr("![猫](media:"));

        const Json again = diary.ok("import_from", {{"path", notes.path().string()}});
        EXPECT_EQ(again["photos"], 0);
        EXPECT_EQ(again["unchanged"], 1);
        EXPECT_EQ(diary.photo_count(), 1U);
    }
}

TEST_F(JournalImport, AJournalThatCannotBeReadChangesNothing) {
    const fs::path missing = folder.path() / "nowhere";
    write_text(folder.path() / "odd.bin", "\x01\x02");
    write_text(folder.path() / "broken.json", "{\"entries\": [\n{\"body\": \"x\",\n}\n");
    // A million open brackets must end in an ordinary refusal, not in a stack overflow from
    // reading level by level.
    write_text(folder.path() / "deep.json", std::string(1'000'000, '['));
    write_text(folder.path() / "laughs" / "2024-03.txt",
               "1: &a {text: lol}\n2: *a\n3: [*a, *a, *a, *a]\n");
    write_text(folder.path() / "bad-utf8" / "2024-03-01.md", "# 题\n\n\xff\xfe");
    // Well-formed JSON with a five-digit year: it has to be refused for the date's value, not for
    // its syntax.
    write_text(folder.path() / "late.json",
               Json{{"entries",
                     {{{"title", "t"}, {"body", "b"}, {"date", "10000-01-01"}, {"time", "08:00"}}}}}
                   .dump());
    // The answer is only the beginning of the expected message; cases that stop after the general
    // prefix leave the detail open.
    struct Case {
        Json args;
        std::string answer;
    };
    // The last case joins a missing path with an unknown format and expects the argument error, so
    // the format is checked before the path is touched.
    const std::vector<Case> cases = {
        {{{"path", missing.string()}}, "导入失败: 无法读取 " + missing.string()},
        {{{"path", (folder.path() / "odd.bin").string()}}, "导入失败: 无法识别 "},
        {{{"path", (folder.path() / "broken.json").string()}, {"format", "jrnl"}},
         "导入失败: broken.json 第 3 行"},
        {{{"path", (folder.path() / "deep.json").string()}, {"format", "dayone"}}, "导入失败: "},
        {{{"path", (folder.path() / "laughs").string()}}, "导入失败: 2024-03.txt 第 2 行"},
        {{{"path", (folder.path() / "bad-utf8").string()}}, "导入失败: 2024-03-01.md 第 3 行"},
        {{{"path", (folder.path() / "late.json").string()}, {"format", "jrnl"}}, "导入失败: "},
        {{{"path", missing.string()}, {"format", "diaro"}}, "invalid args"},
    };
    // One diary serves all cases, so anything a refused import leaves behind shows up in the
    // checks that follow.
    Diary diary;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.dump());
        for (const char* command : {"preview_import", "import_from"}) {
            EXPECT_THAT(diary.refused(command, c.args), StartsWith(c.answer));
        }
        EXPECT_TRUE(diary.entries().empty());
        EXPECT_EQ(diary.photo_count(), 0U);
    }
    // The path does not exist either, yet the answer is about the lock, so the lock is checked
    // before the file is looked at.
    diary.ok("lock");
    EXPECT_EQ(diary.refused("preview_import", {{"path", missing.string()}}), "应用已锁定");
}

// Leaving with everything: the Markdown export imported into an empty diary gives back the same
// entries, ids and instants included, whatever they hold, and brings their photos.
TEST_F(JournalImport, TheMarkdownExportComesBackAsItWas) {
    for (const bool sealed : {false, true}) {
        SCOPED_TRACE(sealed ? "sealed" : "plain");
        Diary source(sealed);
        // Added before the entries, because the second one's content needs the id.
        const std::string photo =
            source.ok("add_photo", {{"data", image_data(quadrants(40, 30, "jpeg"))}})["id"];
        // The first two share a title and a date, so a name built from these alone would collide.
        // The contents hold lines such as --- that Markdown gives a meaning, a CRLF line end, and
        // a link to a photo the diary does not have.
        const std::vector<Json> requests = {
            {{"title", "公园 / 散步: \"晴\""},
             {"content", "  缩进\n\n\n\n多个空行\n---\n...\n"},
             {"mood", "🤩"},
             {"weather", "⛅"},
             {"tags", "a,b"},
             {"date", "2024-03-01"}},
            {{"title", "公园 / 散步: \"晴\""},
             {"content", "同名同日\r\n![照片](media:" + photo + ")"},
             {"mood", ""},
             {"weather", ""},
             {"tags", "工作, 生活"},
             {"date", "2024-03-01"}},
            {{"title", ""},
             {"content", "没有的图片 ![](media:0f8fad5b-d9cb-469f-a165-70867728950e)"},
             {"date", "1999-12-31"}},
        };
        // Each written a moment after the one before, as a person would, so the list has one order.
        std::chrono::sys_time<std::chrono::nanoseconds> written =
            std::chrono::sys_days{std::chrono::year{2024} / 3 / 1};
        for (const Json& request : requests) {
            // Steps of 1.5 seconds put the first and third entries at half seconds, 00:00:01.5 and
            // 00:00:04.5, so the instants are not all whole seconds.
            written += std::chrono::milliseconds(1500);
            source.app.clock().set_now(written);
            source.ok("create_entry", {{"req", request}});
        }
        // Both passes share the fixture's folder, so each archive needs its own name.
        const fs::path archive = folder.path() / (sealed ? "sealed.zip" : "plain.zip");
        const Json exported = source.ok("export_markdown", {{"path", archive.string()}});
        EXPECT_EQ(exported["entries"], 3);
        EXPECT_EQ(exported["photos"], 1);
        // The permissions must be exactly read and write for the owner; group and others get none.
        EXPECT_EQ((fs::status(archive).permissions() & fs::perms::all),
                  fs::perms::owner_read | fs::perms::owner_write);

        Diary target(sealed);
        const Json preview = target.ok("preview_import", {{"path", archive.string()}});
        EXPECT_EQ(preview["format"], "markdown");
        EXPECT_EQ(preview["entries"], 3);
        const Json imported = target.ok("import_from", {{"path", archive.string()}});
        EXPECT_EQ(imported["added"], 3);
        EXPECT_EQ(imported["photos"], 1);
        // Contents are part of the comparison, so the photo must keep its id too, or the media:
        // link in the second entry would differ.
        EXPECT_EQ(target.entries(), source.entries());
        EXPECT_EQ(target.photo_count(), 1U);
    }
}

}  // namespace
}  // namespace quillnest::testing
