// The commercial journal's JSON export, as its published shape has it: a ZIP of one JSON file a
// journal and its photos by checksum, the unpacked folder, or one JSON file alone.
#include "import/dayone_reader.hpp"

#include "import/journal_entries.hpp"
#include "import/journal_time.hpp"
#include "import/markdown_escapes.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quillnest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::TempDir;
using testing::write_bytes;

// Builds JSON exports in memory, writes them to temporary files and checks what read_dayone makes
// of them, together with the two Markdown escape functions, which are called directly. Most tests
// change a few fields of a complete entry with entry_with, then go through read_entries, which
// wraps the entries with journal_of and passes the text to read_alone to be written, opened and
// decoded. Tests of broken JSON call read_alone with raw text, and those about folders, archives
// and photo files set up their own directory. Results are compared exactly: entries, found photos,
// reported leftovers and error texts.
const std::string md5_a = "0f343b0931126a20f133d67c2b018a3b";
const std::string md5_b = "9e107d9d372bb6826bd81d3542a419d6";
// Used for photos that an entry lists but whose file is not written, to reach the path for missing
// files.
const std::string md5_missing = "e4d909c290d0fb1ca068ffaddf22cbd0";

// Starts from a valid entry and overwrites top-level keys; a nested object is replaced whole, not
// merged. Passing null stores a null and doesn't remove the key, so tests that need a field to be
// absent call erase on the result.
Json entry_with(Json fields) {
    Json entry = {{"uuid", "0A1B2C3D4E5F60718293A4B5C6D7E8F9"},
                  {"creationDate", "2024-03-01T08:15:30Z"},
                  {"modifiedDate", "2024-03-02T09:00:00Z"},
                  {"timeZone", "Asia/Shanghai"},
                  {"text", "# 标题\n\n正文"}};
    entry.update(fields);
    return entry;
}

Json journal_of(std::vector<Json> entries) {
    return {{"metadata", {{"version", "1.0"}}}, {"entries", std::move(entries)}};
}

// One JSON file alone, read as the person would choose it.
Decoded<Journal> read_alone(const std::string& text) {
    const TempDir dir;
    write_bytes(dir.path() / "Journal.json", text);
    auto files = SourceFiles::open(dir.path() / "Journal.json");
    if (!files) {
        return std::unexpected(files.error());
    }
    // The entries built here carry no mood, so this default is what they end up with.
    return read_dayone(*files, JournalContext{.default_mood = "😐"});
}

// dump() throws on text that isn't valid UTF-8, so the test of such bytes has to hand raw text to
// read_alone.
Decoded<Journal> read_entries(std::vector<Json> entries) {
    return read_alone(journal_of(std::move(entries)).dump());
}

TEST(DayOneReader, AZippedExportBringsEveryJournalWithItsPhotos) {
    const TempDir dir;
    // One entry that takes most paths at once: an escaped heading, a photo on its own line, one in
    // mid-line whose file is missing, one that the text doesn't mention, a video, a tag with a
    // comma, a star, weather and a place.
    const Json trip = entry_with({
        {"uuid", "AAAA0000AAAA0000AAAA0000AAAA0001"},
        {"text",
         "# 去海边\\!\n\n![海](dayone-moment://P1)\n天气很好\\. 风不大 "
         "![](dayone-moment://P2)\n![](dayone-moment:/video/V1)\n最后一行\n"},
        {"tags", {"旅行", "family, friends"}},
        {"starred", true},
        {"weather", {{"conditionsDescription", "Partly Cloudy"}, {"temperatureCelsius", 12}}},
        {"location",
         {{"placeName", "外滩"},
          {"localityName", "上海"},
          {"administrativeArea", "上海"},
          {"country", "中国"}}},
        {"photos",
         {{{"identifier", "P1"}, {"md5", md5_a}, {"type", "jpeg"}},
          {{"identifier", "P2"}, {"md5", md5_missing}, {"type", "png"}},
          {{"identifier", "P3"}, {"md5", md5_b}, {"type", "heic"}}}},
        {"videos", {{{"identifier", "V1"}, {"md5", "v"}, {"type", "mov"}}}},
    });
    // Half a second before the year ends, in UTC. The fraction is cut off, not rounded, so the
    // entry stays at 23:59:59 on 2023-12-31.
    const Json plain = entry_with({{"uuid", "BBBB0000BBBB0000BBBB0000BBBB0002"},
                                   {"creationDate", "2023-12-31T23:59:59.500Z"},
                                   {"timeZone", "UTC"},
                                   {"text", "只有一行"}});
    // Without a modifiedDate the entry's updated_at falls back to its creation time.
    Json undated_change = plain;
    undated_change.erase("modifiedDate");
    // Two journals in one export; the entries of Journal.json are expected before those of
    // Work.json.
    write_bytes(dir.path() / "Journal.json", journal_of({trip}).dump(2));
    write_bytes(dir.path() / "Work.json", journal_of({undated_change}).dump());
    fs::create_directories(dir.path() / "photos");
    // The export writes a "jpeg" photo as .jpg, and this one's type as .heic.
    write_bytes(dir.path() / "photos" / (md5_a + ".jpg"), "a");
    write_bytes(dir.path() / "photos" / (md5_b + ".heic"), "b");
    // Needs a shell and the zip program, and the test fails without them. Changing into the folder
    // first keeps the names in the archive relative, such as photos/ followed by the checksum.
    ASSERT_EQ(std::system(("cd " + dir.path().string() +
                           " && zip -q -r export.zip Journal.json Work.json photos")
                              .c_str()),
              0);

    // The archive and the folder it was made from must give identical results. The folder also
    // holds export.zip by now, which is neither read as a journal nor reported.
    for (const fs::path& path : {dir.path() / "export.zip", dir.path()}) {
        SCOPED_TRACE(path.string());
        auto files = SourceFiles::open(path);
        ASSERT_TRUE(files) << files.error();
        const auto journal = read_dayone(*files, JournalContext{.default_mood = "😐"});
        ASSERT_TRUE(journal) << journal.error();
        ASSERT_EQ(journal->entries.size(), 2U);
        // Photo ids come from the checksum, so the same picture gets the same id on each import,
        // whatever its identifier in the export.
        const std::string p1 = derived_photo_id("dayone:" + md5_a);
        const std::string p2 = derived_photo_id("dayone:" + md5_missing);
        const std::string p3 = derived_photo_id("dayone:" + md5_b);
        // The video's line disappears, the mid-line photo moves to a line of its own, the
        // unmentioned photo is appended and the place comes last. 上海 appears once although it is
        // both locality and administrative area. The comma inside a tag becomes a full-width one,
        // because ", " separates the tags, and the star is added as a tag of its own.
        const DiaryEntry expected_trip{
            .id = derived_entry_id(JournalFormat::DayOne, "AAAA0000AAAA0000AAAA0000AAAA0001"),
            .title = "去海边!",
            .content = "![海](media:" + p1 + ")\n天气很好. 风不大\n![](media:" + p2 +
                       ")\n最后一行\n\n![](media:" + p3 + ")\n\n📍 外滩, 上海, 中国",
            .mood = "😐",
            .weather = "⛅",
            .tags = "旅行, family， friends, 星标",
            .date = "2024-03-01",
            .created_at = "2024-03-01T08:15:30+00:00",
            .updated_at = "2024-03-02T09:00:00+00:00"};
        EXPECT_EQ(journal->entries[0], expected_trip);
        const DiaryEntry expected_plain{
            .id = derived_entry_id(JournalFormat::DayOne, "BBBB0000BBBB0000BBBB0000BBBB0002"),
            .title = "只有一行",
            .content = "",
            .mood = "😐",
            .weather = "",
            .tags = "",
            .date = "2023-12-31",
            .created_at = "2023-12-31T23:59:59+00:00",
            .updated_at = "2023-12-31T23:59:59+00:00"};
        EXPECT_EQ(journal->entries[1], expected_plain);
        // Only photos whose file was found are listed, each with its path in the export. The
        // missing one still has its link in the content and shows up in the skipped list.
        EXPECT_EQ(journal->photos,
                  (std::vector<JournalPhoto>{{.id = p1, .name = "photos/" + md5_a + ".jpg"},
                                             {.id = p3, .name = "photos/" + md5_b + ".heic"}}));
        EXPECT_EQ(
            journal->skipped,
            (std::vector<Skipped>{
                {.what = "photos/" + md5_missing + ".png", .why = "文件不在导出中"},
                {.what = "条目 2024-03-01“去海边!”", .why = "含 1 个视频，这本日记不收，已去掉"}}));
    }
}

TEST(DayOneReader, DatesAreTheLocalDayOfTheEntrysOwnZone) {
    // Entries without a usable zone are dated by the computer's own, so their expected dates have
    // to be computed at run time.
    const TimeZone here = TimeZone::local();
    const auto local_day = [&](const char* instant) {
        // The parse result is dereferenced unchecked, so pass only well-formed instants such as
        // the literals below.
        return local_date_text(here.to_local(*parse_instant(instant)));
    };
    // The date is the day in the entry's zone, not in UTC: 20:30Z is 04:30 the next day in
    // Shanghai, and 03:00Z on March 1 is 19:00 on February 29 in Los Angeles. 15:59:59Z is the
    // last second of March 1 in Shanghai.
    struct Case {
        const char* creation;
        // Held as JSON so that a case can give null as well as a name.
        Json zone;
        std::string date;
    };
    // clang-format off
    const Case cases[] = {
        {"2024-03-01T20:30:00Z",      "Asia/Shanghai",       "2024-03-02"},
        {"2024-03-01T03:00:00Z",      "America/Los_Angeles", "2024-02-29"},
        {"2024-03-01T15:59:59Z",      "Asia/Shanghai",       "2024-03-01"},
        {"2024-03-01T23:30:00+02:00", "Europe/Paris",        "2024-03-01"},
        {"2024-03-01T20:30:00Z",      nullptr,               local_day("2024-03-01T20:30:00Z")},
        {"2024-03-01T20:30:00Z",      "Mars/Olympus_Mons",   local_day("2024-03-01T20:30:00Z")},
    };
    // clang-format on
    std::vector<Json> entries;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each entry needs its own uuid, since that is what its id is derived from.
        Json entry = entry_with({{"uuid", "U" + std::to_string(i)},
                                 {"creationDate", cases[i].creation},
                                 {"timeZone", cases[i].zone}});
        // Removed so that updated_at must equal created_at, which the loop below checks.
        entry.erase("modifiedDate");
        entries.push_back(entry);
    }
    const auto journal = read_entries(entries);
    ASSERT_TRUE(journal) << journal.error();
    ASSERT_EQ(journal->entries.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].creation);
        EXPECT_EQ(journal->entries[i].date, cases[i].date);
        EXPECT_EQ(journal->entries[i].created_at, journal->entries[i].updated_at);
    }
    // Instants are stored in UTC: 23:30 at +02:00 is 21:30.
    EXPECT_EQ(journal->entries[3].created_at, "2024-03-01T21:30:00+00:00");
    // Both entries without a zone it knows are reported once.
    EXPECT_EQ(journal->skipped,
              (std::vector<Skipped>{
                  {.what = "时区", .why = "2 个条目没有时区或时区无法识别，按本机的时区定日期"}}));
}

TEST(DayOneReader, TheFirstLineIsTheTitleAndTheRestTheContent) {
    // Blank lines before the title are skipped, and a first line without marks serves as title
    // too. Heading marks go at both ends, but "#标签" has no space after the # and so is no heading
    // and keeps it. Escapes are removed from a title altogether. An audio reference is taken out
    // before the title is chosen, so the line after it becomes the title.
    struct Case {
        // JSON rather than a string, so that a null text can be tried; it reads like an empty one.
        Json text;
        std::string title;
        std::string content;
    };
    // clang-format off
    const Case cases[] = {
        {"# 标题\n\n正文",                 "标题",       "正文"},
        {"\n\n### 小标题 ###\n\n\n第一段\n\n第二段\n", "小标题", "第一段\n\n第二段"},
        {"没有标记的第一行\n第二行",         "没有标记的第一行", "第二行"},
        {"\\# 不是标题\n正文",              "# 不是标题", "正文"},
        {"#标签 不是标题",                  "#标签 不是标题", ""},
        {"# C\\#\\.",                       "C#.",        ""},
        {"#",                               "",           ""},
        {"",                                "",           ""},
        {nullptr,                           "",           ""},
        {"![](dayone-moment:/audio/A1)\n# 录音那天\n内容", "录音那天", "内容"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.dump());
        const auto journal = read_entries({entry_with({{"text", c.text}})});
        ASSERT_TRUE(journal) << journal.error();
        ASSERT_EQ(journal->entries.size(), 1U);
        EXPECT_EQ(journal->entries[0].title, c.title);
        EXPECT_EQ(journal->entries[0].content, c.content);
    }
    // A photo on the first line is no title: the entry keeps it in its content.
    const auto photo_first = read_entries(
        {entry_with({{"text", "![](dayone-moment://P1)\n\n文字"},
                     {"photos", {{{"identifier", "P1"}, {"md5", md5_a}, {"type", "jpeg"}}}}})});
    ASSERT_TRUE(photo_first) << photo_first.error();
    EXPECT_EQ(photo_first->entries[0].title, "");
    // The photo is both listed and mentioned, so it appears once and isn't appended again at the
    // end.
    EXPECT_EQ(photo_first->entries[0].content,
              "![](media:" + derived_photo_id("dayone:" + md5_a) + ")\n\n文字");
}

TEST(DayOneReader, EscapesAreUndoneWhereTheTextReadsTheSameWithoutThem) {
    // A backslash goes only where the text means the same without it, which depends on position.
    // At the start of a line "1\." keeps it before a space or line end, since a numbered list
    // would begin there, but "3\.14" loses it. In "\-\-\-" keeping the first is enough. "\(" keeps
    // its backslash after a bare "]", where a link would form, and loses it after "\]". A code
    // span ends at a backtick run of equal length; a ~~~~ fence isn't ended by ~~~.
    struct Case {
        const char* written;
        const char* kept;
    };
    // clang-format off
    const Case cases[] = {
        // Marks that are literal without their backslash.
        {"好\\. 真的\\! \\(括号\\) a\\-b c\\+d 第\\#1", "好. 真的! (括号) a-b c+d 第#1"},
        {"\\{\\}\\\"\\'\\,\\:\\;\\?\\/\\%\\@\\^\\$\\=\\>", "{}\"',:;?/%@^$=>"},
        {"\\-5 度，\\+3",                 "-5 度，+3"},
        {"2024\\.03\\.01",                "2024.03.01"},
        // Marks that would start a block where a line begins.
        {"\\# 不是标题",                  "\\# 不是标题"},
        {"\\- 不是列表\n\\+ 也不是",       "\\- 不是列表\n\\+ 也不是"},
        {"\\-\\-\\-",                     "\\---"},
        {"\\=\\=\\=",                     "\\==="},
        {"\\> 不是引用",                  "\\> 不是引用"},
        {"1\\. 不是编号\n12\\) 也不是",    "1\\. 不是编号\n12\\) 也不是"},
        {"1\\.\n3\\.14",                  "1\\.\n3.14"},
        {"  \\- 缩进的行",                "  \\- 缩进的行"},
        {"- \\# 列表里\n> \\- 引用里\n1. 2\\. 编号里", "- \\# 列表里\n> \\- 引用里\n1. 2\\. 编号里"},
        // Marks that are markup anywhere.
        {"\\*强调\\* \\_下划\\_ \\`代码\\`", "\\*强调\\* \\_下划\\_ \\`代码\\`"},
        {"\\[链接\\]\\(地址\\) \\<a\\> a\\|b \\~\\~删\\~\\~ \\&amp;", "\\[链接\\](地址) \\<a> a\\|b \\~\\~删\\~\\~ \\&amp;"},
        {"\\![x](y) [a]\\(b) \\\\\\.",      "\\![x](y) [a]\\(b) \\\\."},
        // Code is left as written; a backslash before anything else is no escape.
        {"`a\\.b` 与 ``c\\.`d`` 外\\.",     "`a\\.b` 与 ``c\\.`d`` 外."},
        {"```\na\\.b\n```\nc\\.d",         "```\na\\.b\n```\nc.d"},
        {"~~~~ text\n\\.\n~~~\n\\.\n~~~~\n\\.", "~~~~ text\n\\.\n~~~\n\\.\n~~~~\n."},
        {"`未闭合 \\. 的反引号",           "`未闭合 . 的反引号"},
        {"\\a \\中 末尾\\",               "\\a \\中 末尾\\"},
        {"行\\.\r\n\\-\r\n",              "行.\r\n\\-\r\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(without_needless_escapes(c.written), c.kept);
    }
    // This one removes the backslash before any punctuation mark, markup or not: "\*\*" becomes
    // "**" and "\\" a single backslash. Before a letter it stays, as it is no escape there.
    EXPECT_EQ(without_escapes("C\\# \\*\\* \\\\ \\a"), "C# ** \\ \\a");
}

TEST(DayOneReader, TheWeatherTakesThePalettesNearestEmoji) {
    // When several words could match, the more telling one decides: "Freezing Rain" and "Snow
    // Showers" give snow, and "Tropical Storm" gives wind while "Scattered Thunderstorms" gives
    // rain. The weatherCode is read when there is no description. Unknown words, a weather with
    // just a temperature, or a value that is no object leave the field empty without failing the
    // entry.
    struct Case {
        Json weather;
        std::string emoji;
    };
    // clang-format off
    const Case cases[] = {
        {{{"conditionsDescription", "Clear"}},             "☀️"},
        {{{"conditionsDescription", "Sunny"}},             "☀️"},
        {{{"conditionsDescription", "Mostly Sunny"}},      "🌤️"},
        {{{"conditionsDescription", "Partly Cloudy"}},     "⛅"},
        {{{"conditionsDescription", "Mostly Cloudy"}},     "⛅"},
        {{{"conditionsDescription", "Cloudy"}},            "⛅"},
        {{{"conditionsDescription", "Fog"}},               "⛅"},
        {{{"conditionsDescription", "Light Rain"}},        "🌧️"},
        {{{"conditionsDescription", "Scattered Thunderstorms"}}, "🌧️"},
        {{{"conditionsDescription", "Drizzle"}},           "🌧️"},
        {{{"conditionsDescription", "Snow Showers"}},      "❄️"},
        {{{"conditionsDescription", "Freezing Rain"}},     "❄️"},
        {{{"conditionsDescription", "Flurries"}},          "❄️"},
        {{{"conditionsDescription", "Windy"}},             "🌪️"},
        {{{"conditionsDescription", "Tropical Storm"}},    "🌪️"},
        {{{"conditionsDescription", "Hurricane"}},         "🌪️"},
        {{{"weatherCode", "partly-cloudy-night"}},         "⛅"},
        {{{"weatherCode", "clear-day"}},                   "☀️"},
        {{{"conditionsDescription", "Nice"}},              ""},
        {{{"temperatureCelsius", 3}},                      ""},
        {"sunny",                                          ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weather.dump());
        // Goes through the whole reader, so finding the weather field in the entry is tested along
        // with the matching.
        const auto journal = read_entries({entry_with({{"weather", c.weather}})});
        ASSERT_TRUE(journal) << journal.error();
        EXPECT_EQ(journal->entries[0].weather, c.emoji);
    }
}

TEST(DayOneReader, EntriesWithoutAnIdentityAreLeftOutAndRepeatsShareTheirId) {
    // Keeps its uuid but loses its creation time, so the report can name it by uuid even though it
    // can't be dated.
    Json undated = entry_with({{"uuid", "UNDATED"}});
    undated.erase("creationDate");
    // Six items, of which only the two with uuid "SAME" can be used. The last is a plain number,
    // which is treated as an entry without a uuid and not as a broken file.
    const auto journal = read_entries({entry_with({{"uuid", nullptr}}), entry_with({{"uuid", ""}}),
                                       undated, entry_with({{"uuid", "SAME"}, {"text", "一"}}),
                                       entry_with({{"uuid", "SAME"}, {"text", "二"}}), Json(3)});
    ASSERT_TRUE(journal) << journal.error();
    ASSERT_EQ(journal->entries.size(), 2U);
    EXPECT_EQ(journal->entries[0].id, derived_entry_id(JournalFormat::DayOne, "SAME"));
    // Repeats are not merged here: both entries are returned, in order, under one id.
    EXPECT_EQ(journal->entries[1].id, journal->entries[0].id);
    // Positions count from 1 over the whole list, the usable entries included, so the number at
    // the end is reported as the 6th.
    EXPECT_EQ(journal->skipped,
              (std::vector<Skipped>{
                  {.what = "Journal.json 的第 1 个条目", .why = "没有 uuid，无法识别"},
                  {.what = "Journal.json 的第 2 个条目", .why = "没有 uuid，无法识别"},
                  {.what = "条目 UNDATED", .why = "没有创建时间，无法定日期"},
                  {.what = "Journal.json 的第 6 个条目", .why = "没有 uuid，无法识别"}}));
}

TEST(DayOneReader, PhotosWithoutTheirFileKeepTheirPlace) {
    // One JSON file alone has no photos beside it; a reference the entry does not list has no
    // checksum to look for.
    const auto journal =
        read_entries({entry_with({{"text",
                                   "标题\n![一](dayone-moment://P1)\n![二](dayone-moment://P1)\n"
                                   "![三](dayone-moment://UNLISTED)"},
                                  {"photos",
                                   {{{"identifier", "P1"}, {"md5", md5_a}, {"type", "jpeg"}},
                                    {{"identifier", "P9"}, {"md5", "../../etc/passwd"}}}}})});
    ASSERT_TRUE(journal) << journal.error();
    const std::string p1 = derived_photo_id("dayone:" + md5_a);
    // Both mentions of P1 share the id made from its checksum. UNLISTED and P9 have no usable
    // checksum, so their ids are made from the identifier instead. P9 isn't mentioned in the text
    // and is appended as a paragraph of its own.
    EXPECT_EQ(journal->entries[0].content,
              "![一](media:" + p1 + ")\n![二](media:" + p1 +
                  ")\n![三](media:" + derived_photo_id("dayone-moment:UNLISTED") +
                  ")\n\n![](media:" + derived_photo_id("dayone-moment:P9") + ")");
    EXPECT_TRUE(journal->photos.empty());
    // P1 is reported once although it is mentioned twice, under the path built from its checksum
    // and type. P9's md5 value doesn't have the form of a checksum, so it counts as none and no
    // path is built from it.
    EXPECT_EQ(journal->skipped,
              (std::vector<Skipped>{
                  {.what = "photos/" + md5_a + ".jpeg", .why = "文件不在导出中"},
                  {.what = "图片 UNLISTED", .why = "条目的图片列表中没有它，文件不在导出中"},
                  {.what = "图片 P9", .why = "条目没有写它的校验和，找不到它的文件"}}));
}

TEST(DayOneReader, ATextOfManyMarksOnOneLineIsReadInOnePass) {
    // Each would cost a look along the rest of the line, a million of them on one line.
    std::string runs;
    // Each backtick run is one longer than the last, so no run ever finds a partner of its length
    // to close a code span. Length n brings the total to n(n+3)/2, which passes 500,000 at n =
    // 999. Searching the rest of the line anew for each run would be slow.
    for (std::size_t length = 1; runs.size() < 500'000; ++length) {
        runs += std::string(length, '`') + "a";
    }
    std::string videos;
    for (int i = 0; i < 50'000; ++i) {
        // Many references to remove from one line; cutting them out one at a time would move the
        // remaining text again and again.
        videos += "a ![](dayone-moment:/video/V) ";
    }
    std::string unclosed;
    for (int i = 0; i < 200'000; ++i) {
        // Each piece opens an image description that is never closed, and holds one escape that
        // can be undone.
        unclosed += "![\\.";
    }
    const auto start = std::chrono::steady_clock::now();
    // The marks go on the second line, because the first becomes the title and would not test the
    // content.
    const auto journal = read_entries({entry_with({{"uuid", "A"}, {"text", "标题\n" + runs}}),
                                       entry_with({{"uuid", "B"}, {"text", "标题\n" + videos}}),
                                       entry_with({{"uuid", "C"}, {"text", "标题\n" + unclosed}})});
    ASSERT_TRUE(journal) << journal.error();
    // Covers writing, parsing and converting all three entries together.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    ASSERT_EQ(journal->entries.size(), 3U);
    // No span closes and there is nothing to unescape, so the text must come back unchanged.
    EXPECT_EQ(journal->entries[0].content, runs);
    EXPECT_EQ(journal->entries[1].content.find("dayone-moment"), std::string::npos);
    // Each of the 200,000 pieces loses one backslash, going from four characters to three: 800,000
    // becomes 600,000.
    EXPECT_EQ(journal->entries[2].content.size(), unclosed.size() - 200'000);
}

TEST(DayOneReader, AJournalThatCannotBeReadIsRefusedWithItsPlace) {
    // Wraps one valid entry in which a single date field is replaced, so the refusal can only come
    // from that field.
    const auto dated = [](const char* field, const char* value) {
        return journal_of({entry_with({{"uuid", "UUID-1"}, {field, value}})}).dump();
    };
    // A date that is present but unreadable or outside 1700 to 2200 refuses the whole journal,
    // whereas a missing creationDate merely leaves its entry out. Syntax, encoding and nesting
    // errors name the line; problems with the content name the entry or the missing list. The
    // million open brackets must end in an error at the 256-level limit, not exhaust the stack.
    struct Case {
        std::string text;
        std::string reason;
    };
    // clang-format off
    const Case cases[] = {
        {dated("creationDate", "10000-01-01T00:00:00Z"),
         "Journal.json: 条目 UUID-1 的 creationDate “10000-01-01T00:00:00Z” 不是 1700 至 2200 年间的时间"},
        // Past the years the clock's nanoseconds reach, which no count of them may wrap into range.
        {dated("creationDate", "3000-01-01T00:00:00Z"),
         "Journal.json: 条目 UUID-1 的 creationDate “3000-01-01T00:00:00Z” 不是 1700 至 2200 年间的时间"},
        {dated("creationDate", "1699-12-31T15:59:59Z"),
         "Journal.json: 条目 UUID-1 的 creationDate “1699-12-31T15:59:59Z” 不是 1700 至 2200 年间的时间"},
        {dated("creationDate", "2024-02-30T00:00:00Z"),
         "Journal.json: 条目 UUID-1 的 creationDate “2024-02-30T00:00:00Z” 不是 1700 至 2200 年间的时间"},
        {dated("modifiedDate", "yesterday"),
         "Journal.json: 条目 UUID-1 的 modifiedDate “yesterday” 不是 1700 至 2200 年间的时间"},
        {dated("modifiedDate", "2201-01-01T00:00:00Z"),
         "Journal.json: 条目 UUID-1 的 modifiedDate “2201-01-01T00:00:00Z” 不是 1700 至 2200 年间的时间"},
        // The last hours of 2200, whose day in the entry's zone is already in 2201.
        {dated("creationDate", "2200-12-31T20:00:00Z"),
         "Journal.json: 条目 UUID-1 的 creationDate “2200-12-31T20:00:00Z” 不是 1700 至 2200 年间的时间"},
        {"{\"entries\": [\n{\"uuid\": }]}",         "Journal.json 第 2 行: 不是有效的 JSON"},
        {"{\"entries\": [\"\xFF\"]}",               "Journal.json 第 1 行: 不是有效的 UTF-8 文本"},
        {std::string(1'000'000, '['),              "Journal.json 第 1 行: JSON 嵌套超过 256 层"},
        {"{\"metadata\": {}}",                      "Journal.json: 没有 entries 列表，不是日记的导出"},
        {"[]",                                     "Journal.json: 没有 entries 列表，不是日记的导出"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const auto journal = read_alone(c.text);
        ASSERT_FALSE(journal);
        EXPECT_EQ(journal.error(), c.reason);
    }
}

TEST(DayOneReader, AFolderWithoutAJournalIsRefused) {
    const TempDir dir;
    fs::create_directories(dir.path() / "photos");
    // A JSON file inside photos doesn't count as a journal, so this folder is refused as if it
    // held none.
    write_bytes(dir.path() / "photos" / "a.json", "{}");
    write_bytes(dir.path() / "notes.txt", "x");
    auto files = SourceFiles::open(dir.path());
    ASSERT_TRUE(files) << files.error();
    const auto none = read_dayone(*files, {});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), files->label() + " 中没有日记的 JSON 文件");

    // Beside a journal, a JSON file of something else is only reported.
    write_bytes(dir.path() / "Journal.json", journal_of({entry_with(Json::object())}).dump());
    // Valid JSON without an entries list. As the one file chosen it would be refused; next to a
    // real journal it ends up in the skipped list.
    write_bytes(dir.path() / "settings.json", "{\"theme\": 1}");
    // Opened again, now that the folder has gained two files.
    files = SourceFiles::open(dir.path());
    ASSERT_TRUE(files) << files.error();
    const auto journal = read_dayone(*files, {});
    ASSERT_TRUE(journal) << journal.error();
    EXPECT_EQ(journal->entries.size(), 1U);
    // photos/a.json is absent from the list: it isn't looked at as a journal, so there is nothing
    // to report.
    EXPECT_EQ(journal->skipped,
              (std::vector<Skipped>{
                  {.what = "settings.json", .why = "没有 entries 列表，不是日记的导出"}}));
}

}  // namespace
}  // namespace quillnest
