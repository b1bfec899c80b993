// The command-line journal's JSON export: entries dated by the local date and minute they were
// written, with a title, a body, tags and a star.
#include "import/jrnl_reader.hpp"

#include "import/journal_entries.hpp"
#include "import/journal_time.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quillnest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using Json = nlohmann::json;
using testing::TempDir;
using testing::write_bytes;

// Writes small exports to a temporary folder and compares the journal read_jrnl makes of them, or
// the reason it refuses with. The builders put an export together, and read_export writes it, sets
// the file's time, opens it as SourceFiles and reads it. An entry carries only a local date and
// minute, so its id is derived from that minute and its place within it, and its time of change
// comes from the file. Expected creation times go through the machine's own zone, so the tests
// hold wherever they run.
Json jrnl_entry(const char* date, const char* time, const char* title,
                Json fields = Json::object()) {
    Json entry = {{"title", title},        {"body", ""},      {"date", date}, {"time", time},
                  {"tags", Json::array()}, {"starred", false}};
    // Given fields replace the defaults, so a null title stays in the entry as null. Leaving a key
    // out takes an erase on the result.
    entry.update(fields);
    return entry;
}

Json export_of(std::vector<Json> entries) {
    return {{"tags", {{"@work", 1}}}, {"entries", std::move(entries)}};
}

// The export written to its own file, changed last at `modified`.
Decoded<Journal> read_export(const TempDir& dir, const std::string& text,
                             sys_seconds modified = sys_days{2025y / 1 / 1}) {
    const fs::path path = dir.path() / "journal.json";
    write_bytes(path, text);
    // Set after the write, which would otherwise leave the present time on the file. The reader
    // takes each entry's time of change from it, so expected values depend on this.
    fs::last_write_time(path, fs::file_time_type::clock::from_sys(modified));
    auto files = SourceFiles::open(path);
    if (!files) {
        return std::unexpected(files.error());
    }
    // The export has no mood, so this one must turn up in the entries read.
    return read_jrnl(*files, JournalContext{.default_mood = "😴"});
}

std::string local_instant(year_month_day date, seconds time_of_day) {
    return instant_text(TimeZone::local().to_instant(local_days{date} + time_of_day));
}

TEST(JrnlReader, ReadsEachEntryInTheMachinesZone) {
    const TempDir dir;
    // The tags cover each rule at once: the leading @ goes, a bare @ is dropped, a repeat counts
    // once, a tag without @ is kept, and the star becomes a last tag of its own. The second
    // entry's null title and body must read as empty text.
    const auto journal = read_export(
        dir,
        export_of({jrnl_entry("2024-03-01", "20:30", "开会。",
                              {{"body", "和 Bob 谈了 @work 的事。\n\n* 不是列表也照原样"},
                               {"tags", {"@work", "@my tag", "@", "plain", "@work"}},
                               {"starred", true}}),
                   jrnl_entry("2024-03-02", "07:05", "", {{"title", nullptr}, {"body", nullptr}})})
            .dump());
    ASSERT_TRUE(journal) << journal.error();
    ASSERT_EQ(journal->entries.size(), 2U);
    const DiaryEntry expected{.id = derived_entry_id(JournalFormat::Jrnl, "2024-03-01T20:30#1"),
                              .title = "开会。",
                              .content = "和 Bob 谈了 @work 的事。\n\n* 不是列表也照原样",
                              .mood = "😴",
                              .weather = "",
                              .tags = "work, my tag, plain, 星标",
                              .date = "2024-03-01",
                              .created_at = local_instant(2024y / 3 / 1, 20h + 30min),
                              .updated_at = "2025-01-01T00:00:00+00:00"};
    EXPECT_EQ(journal->entries[0], expected);
    EXPECT_EQ(journal->entries[1].created_at, local_instant(2024y / 3 / 2, 7h + 5min));
    EXPECT_EQ(journal->entries[1].title, "");
    EXPECT_EQ(journal->entries[1].content, "");
    EXPECT_EQ(journal->entries[1].tags, "");
    EXPECT_TRUE(journal->photos.empty());
    EXPECT_TRUE(journal->skipped.empty());
}

TEST(JrnlReader, AnEntrysIdIsItsMinuteAndItsPlaceInIt) {
    const TempDir dir;
    // 9:05 and 09:05 are the same minute, so the hour is brought to two digits before the id is
    // made. They become #1 and #2 of 09:05, and 09:06 starts again at #1.
    const auto first = read_export(dir, export_of({jrnl_entry("2024-03-01", "9:05", "一"),
                                                   jrnl_entry("2024-03-01", "09:05", "二"),
                                                   jrnl_entry("2024-03-01", "09:06", "三")})
                                            .dump());
    ASSERT_TRUE(first) << first.error();
    ASSERT_EQ(first->entries.size(), 3U);
    EXPECT_EQ(first->entries[0].id, derived_entry_id(JournalFormat::Jrnl, "2024-03-01T09:05#1"));
    EXPECT_EQ(first->entries[1].id, derived_entry_id(JournalFormat::Jrnl, "2024-03-01T09:05#2"));
    EXPECT_EQ(first->entries[2].id, derived_entry_id(JournalFormat::Jrnl, "2024-03-01T09:06#1"));

    // The same export written again later, its second title changed: the same ids, and the
    // later time of change, so the import updates the entries rather than adding them.
    const auto again = read_export(
        dir,
        export_of({jrnl_entry("2024-03-01", "9:05", "一"), jrnl_entry("2024-03-01", "09:05", "贰"),
                   jrnl_entry("2024-03-01", "09:06", "三")})
            .dump(),
        sys_days{2025y / 2 / 1});
    ASSERT_TRUE(again) << again.error();
    // All three take the later time, even the two whose text is the same, because it belongs to
    // the file and not to a single entry.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again->entries[i].id, first->entries[i].id);
        EXPECT_EQ(again->entries[i].updated_at, "2025-02-01T00:00:00+00:00");
    }
    EXPECT_EQ(again->entries[1].title, "贰");
}

TEST(JrnlReader, AChangeIsNeverBeforeTheEntryWasWritten) {
    const TempDir dir;
    // The file was changed in 2025 but the entry is dated 2030. The file's time would put the
    // change before the creation, so the creation time is used for both.
    const auto journal =
        read_export(dir, export_of({jrnl_entry("2030-06-01", "12:00", "将来")}).dump(),
                    sys_days{2025y / 1 / 1});
    ASSERT_TRUE(journal) << journal.error();
    EXPECT_EQ(journal->entries[0].updated_at, journal->entries[0].created_at);
}

TEST(JrnlReader, EntriesWithoutADateAreLeftOut) {
    const TempDir dir;
    Json undated = jrnl_entry("2024-03-01", "10:00", "无日期");
    undated.erase("date");
    Json untimed = jrnl_entry("2024-03-01", "10:00", "无时间");
    untimed.erase("time");
    // The middle element is a string, not an object, and is reported like an entry without a date
    // instead of failing the whole export.
    const auto journal = read_export(dir, export_of({undated, Json("x"), untimed}).dump());
    ASSERT_TRUE(journal) << journal.error();
    ASSERT_EQ(journal->entries.size(), 1U);
    // A date without a time is enough to keep an entry; it is placed at local midnight.
    EXPECT_EQ(journal->entries[0].created_at, local_instant(2024y / 3 / 1, 0s));
    // Places count from 1 over the whole list, elements left out included, so a reader can find
    // them in the file.
    EXPECT_EQ(journal->skipped,
              (std::vector<Skipped>{{.what = "journal.json 的第 1 个条目", .why = "没有日期"},
                                    {.what = "journal.json 的第 2 个条目", .why = "没有日期"}}));
}

TEST(JrnlReader, AnExportThatCannotBeReadIsRefusedWithItsPlace) {
    // The bad entry follows a good one, so the reason must name the second, and one bad date or
    // time refuses the whole export.
    const auto one = [](const char* date, const char* time) {
        return export_of({jrnl_entry("2024-01-01", "08:00", "好"), jrnl_entry(date, time, "坏")})
            .dump();
    };
    // The objects are never closed, so the nesting limit has to stop the reading long before the
    // missing ends could matter.
    std::string deep;
    for (int i = 0; i < 1'000'000; ++i) {
        deep += "{\"entries\": ";
    }
    // The dates 1699-12-31 and 2201-01-01 lie one day outside either end of the range, and
    // 2023-02-29 is no real day, which gets the same reason. The broken UTF-8 is a three-byte
    // character cut off after two bytes.
    struct Case {
        std::string text;
        std::string reason;
    };
    // clang-format off
    const Case cases[] = {
        {one("10000-01-01", "08:00"), "journal.json: 第 2 个条目的日期“10000-01-01”不是 1700 至 2200 年间的日期"},
        {one("1699-12-31", "23:59"),  "journal.json: 第 2 个条目的日期“1699-12-31”不是 1700 至 2200 年间的日期"},
        {one("2201-01-01", "00:00"),  "journal.json: 第 2 个条目的日期“2201-01-01”不是 1700 至 2200 年间的日期"},
        {one("2023-02-29", "08:00"),  "journal.json: 第 2 个条目的日期“2023-02-29”不是 1700 至 2200 年间的日期"},
        {one("2024-01-01", "25:00"),  "journal.json: 第 2 个条目的时间“25:00”无法读取"},
        {"{\"entries\": [\n\n{\"title\": \"a\",}]}", "journal.json 第 3 行: 不是有效的 JSON"},
        {"{\"entries\": [{\"title\": \"\xE4\xB8\"}]}", "journal.json 第 1 行: 不是有效的 UTF-8 文本"},
        {deep,                                      "journal.json 第 1 行: JSON 嵌套超过 256 层"},
        {"{\"tags\": {}}",                           "journal.json: 没有 entries 列表，不是日记的导出"},
    };
    // clang-format on
    const TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const auto journal = read_export(dir, c.text);
        ASSERT_FALSE(journal);
        // The whole reason is compared, so the file name, the place and the quoted value must all
        // be right.
        EXPECT_EQ(journal.error(), c.reason);
    }
}

TEST(JrnlReader, AFolderMustHoldExactlyOneExport) {
    const TempDir dir;
    // A file of another kind does not count as an export, so the folder is treated as having none.
    write_bytes(dir.path() / "notes.txt", "x");
    auto files = SourceFiles::open(dir.path());
    ASSERT_TRUE(files) << files.error();
    EXPECT_EQ(read_jrnl(*files, {}).error(), files->label() + " 中没有日记的 JSON 文件");

    write_bytes(dir.path() / "a.json", export_of({jrnl_entry("2024-03-01", "10:00", "甲")}).dump());
    // Opened anew after each file is added, so that every read starts from the folder as it now
    // stands.
    files = SourceFiles::open(dir.path());
    ASSERT_TRUE(files) << files.error();
    const auto journal = read_jrnl(*files, {});
    ASSERT_TRUE(journal) << journal.error();
    EXPECT_EQ(journal->entries.size(), 1U);

    // The ending in capitals counts as JSON too. This file has no entries list, yet the reason is
    // the number of files, so the choice is refused before the content is judged.
    write_bytes(dir.path() / "b.JSON", "{}");
    files = SourceFiles::open(dir.path());
    ASSERT_TRUE(files) << files.error();
    EXPECT_EQ(read_jrnl(*files, {}).error(),
              files->label() + " 中有多个 JSON 文件，请选择要导入的那一个");
}

}  // namespace
}  // namespace quillnest
