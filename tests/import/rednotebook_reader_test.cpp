// The Python GTK diary's data folder, written by that diary's own storage code, read as entries:
// days, tags, categories, hashtags, markup and the images it links to; and the months no import
// may take.
#include "import/rednotebook_reader.hpp"

#include "import/journal_entries.hpp"
#include "import/journal_time.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quillnest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;
using testing::write_bytes;

const std::string png_bytes = "\x89PNG\r\n\x1a\n";

// Saves the months through the GTK diary's storage code, as the diary itself would.
void write_with_gtk_diary(const fs::path& folder, const nlohmann::ordered_json& months) {
    fs::create_directories(folder);
    const fs::path description = folder.parent_path() / "months.json";
    write_bytes(description, months.dump());
    const std::string command = std::string("python3 ") + QUILLNEST_IMPORT_TEST_DIR +
                                "/rednotebook_fixture.py '" + folder.string() + "' '" +
                                description.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;  // NOLINT(cert-env33-c): our script
}

Decoded<Journal> read_folder(const fs::path& path) {
    auto files = SourceFiles::open(path);
    if (!files) {
        return std::unexpected(files.error());
    }
    return read_rednotebook(*files, JournalContext{.default_mood = "🙂"});
}

std::string midnight(std::chrono::year_month_day day) {
    return instant_text(TimeZone::local().to_instant(std::chrono::local_days{day}));
}

std::string modified(const fs::path& file) {
    const auto files = SourceFiles::open(file);
    return instant_text(files->files().front().modified);
}

std::string photo_id(const std::string& identity, std::uint64_t size) {
    return derived_photo_id("rednotebook:" + identity + std::string(1, '\0') +
                            std::to_string(size));
}

const DiaryEntry* entry_on(const Journal& journal, std::string_view date) {
    const auto found = std::ranges::find(journal.entries, date, &DiaryEntry::date);
    return found == journal.entries.end() ? nullptr : &*found;
}

bool has_skipped(const Journal& journal, const Skipped& skipped) {
    return std::ranges::find(journal.skipped, skipped) != journal.skipped.end();
}

TEST(RednotebookReader, ReadsTheDataFolderTheGtkDiaryWrites) {
    const TempDir root;
    const fs::path data = root.path() / "data";
    const fs::path beach = root.path() / "pictures" / "beach.png";
    fs::create_directories(beach.parent_path());
    write_bytes(beach, png_bytes);
    // As the diary's picture menu writes a link: the name quoted without its ending, "file://".
    const std::string beach_link =
        "[\"\"file://" + (beach.parent_path() / "beach").string() + "\"\".png]";
    write_with_gtk_diary(
        data,
        {{"2024-03",
          {{"1",
            {{"text",
              "= Trip to the sea =\nWent **hiking** with //Anna//. #Outdoors #ff0000 #work\n" +
                  beach_link + "\n[\"\"/nonexistent/inkmoss/photo\"\".jpg]"},
             {"Work", {{"Meeting", nullptr}}},
             {"family", nullptr}}},
           {"2", {{"text", ""}, {"cake", nullptr}}},
           {"3", {{"text", "  \n "}}},
           {"4", {{"text", "Relative [\"\"pics/rel\"\".png] and\n- a list\n  - nested"}}}}},
         {"2024-02", {{"29", {{"text", "Leap day"}}}}}});
    fs::create_directories(data / "pics");
    write_bytes(data / "pics" / "rel.png", png_bytes + "rel");
    // Older data folders kept plain tags in a category named "Tags".
    write_bytes(data / "2023-12.txt",
                "25:\n  Tags: {Christmas: null, Family: null}\n  text: Old format day\n");
    // Not months of the diary: a month that cannot be, other text files, a month in a folder.
    write_bytes(data / "2024-13.txt", "not: [yaml");
    write_bytes(data / "notes.txt", "not: [yaml");
    fs::create_directories(data / "sub");
    write_bytes(data / "sub" / "2024-05.txt", "not: [yaml");

    const auto journal = read_folder(data);
    ASSERT_TRUE(journal) << journal.error();
    std::vector<std::string> dates;
    for (const DiaryEntry& entry : journal->entries) {
        dates.push_back(entry.date);
    }
    EXPECT_EQ(dates, (std::vector<std::string>{"2023-12-25", "2024-02-29", "2024-03-01",
                                               "2024-03-02", "2024-03-04"}));

    const std::string beach_id = photo_id(beach.string(), png_bytes.size());
    const std::string rel_id =
        photo_id(fs::absolute(data / "pics" / "rel.png").string(), png_bytes.size() + 3);
    const DiaryEntry* trip = entry_on(*journal, "2024-03-01");
    ASSERT_NE(trip, nullptr);
    const DiaryEntry expected_trip{
        .id = derived_entry_id(JournalFormat::RedNotebook, "2024-03-01"),
        .title = "Trip to the sea",
        .content = "Went **hiking** with *Anna*. #Outdoors #ff0000 #work\n![](media:" + beach_id +
                   ")\n/nonexistent/inkmoss/photo.jpg",
        .mood = "🙂",
        .weather = "",
        .tags = "Work, Meeting, family, outdoors",
        .date = "2024-03-01",
        .created_at = midnight(2024y / 3 / 1),
        .updated_at = modified(data / "2024-03.txt"),
    };
    EXPECT_EQ(*trip, expected_trip);

    const DiaryEntry* cake = entry_on(*journal, "2024-03-02");
    ASSERT_NE(cake, nullptr);
    EXPECT_EQ(cake->tags, "cake");
    EXPECT_EQ(cake->content, "");
    EXPECT_EQ(cake->title, "");
    EXPECT_EQ(entry_on(*journal, "2024-03-04")->content,
              "Relative\n![](media:" + rel_id + ")\nand\n- a list\n  - nested");
    const DiaryEntry* old = entry_on(*journal, "2023-12-25");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->tags, "Christmas, Family");
    EXPECT_EQ(old->content, "Old format day");

    EXPECT_EQ(journal->photos, (std::vector<JournalPhoto>{
                                   {.id = beach_id, .name = beach.string(), .outside = true},
                                   {.id = rel_id, .name = "pics/rel.png", .outside = false}}));
    EXPECT_EQ(journal->skipped, (std::vector<Skipped>{{.what = "/nonexistent/inkmoss/photo.jpg",
                                                       .why = "图片文件不在这台电脑上"}}));
}

TEST(RednotebookReader, AnUnchangedFolderReadsTheSameAndANewerMonthUpdatesItsDays) {
    const TempDir root;
    const fs::path data = root.path() / "data";
    write_with_gtk_diary(data, {{"2024-03", {{"5", {{"text", "Same #day"}}}}},
                                {"2024-04", {{"6", {{"text", "Other"}}}}}});
    const auto first = read_folder(data);
    ASSERT_TRUE(first) << first.error();
    const auto again = read_folder(data);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(first->entries, again->entries);

    const fs::path march = data / "2024-03.txt";
    fs::last_write_time(march, fs::last_write_time(march) + 1h);
    const auto later = read_folder(data);
    ASSERT_TRUE(later) << later.error();
    EXPECT_EQ(later->entries[0].id, first->entries[0].id);
    EXPECT_EQ(later->entries[0].updated_at, modified(march));
    EXPECT_GT(later->entries[0].updated_at, first->entries[0].updated_at);
    EXPECT_EQ(later->entries[1], first->entries[1]);
}

TEST(RednotebookReader, LeavesOutWhatItCannotTakeAndSaysWhy) {
    const TempDir root;
    const fs::path data = root.path() / "data";
    fs::create_directories(data);
    const fs::path real = root.path() / "real.jpg";
    write_bytes(real, "jpeg");
    fs::create_symlink(real, root.path() / "link.jpg");
    write_bytes(data / "2024-03.txt",
                "5: just words\n"
                "6:\n  text: {not: text}\n  kept: null\n"
                "7:\n  text: \"[\\\"\\\"/x/a\\\"\\\".svg] [\\\"\\\"" +
                    (root.path() / "link").string() +
                    "\\\"\\\".jpg] [\\\"\\\"pics/none\\\"\\\".png]\"\n  mood: [happy, calm]\n"
                    "8: ~\n");
    const auto journal = read_folder(data);
    ASSERT_TRUE(journal) << journal.error();
    ASSERT_EQ(journal->entries.size(), 2U);
    EXPECT_EQ(journal->entries[0].tags, "kept");
    EXPECT_EQ(journal->entries[1].tags, "mood");
    EXPECT_TRUE(journal->photos.empty());
    const std::string link = (root.path() / "link.jpg").string();
    for (const Skipped& skipped : std::vector<Skipped>{
             {.what = "2024-03-05", .why = "这一天的内容无法识别，未导入"},
             {.what = "2024-03-06", .why = "这一天的文字无法识别，未导入"},
             {.what = "/x/a.svg",
              .why = "不是能导入的图片格式（JPEG、PNG、WebP、GIF、HEIC），保留为文字"},
             {.what = link, .why = "图片是一个链接，不跟随读取"},
             {.what = "pics/none.png", .why = "图片文件不在这台电脑上"},
             {.what = "2024-03-07 的标签“mood”", .why = "标签下的内容无法识别，只导入了标签"}}) {
        EXPECT_TRUE(has_skipped(*journal, skipped)) << skipped.what;
    }
}

TEST(RednotebookReader, FindsRelativeImagesInAnArchiveAndBesideASingleMonth) {
    const TempDir root;
    const fs::path data = root.path() / "data";
    write_with_gtk_diary(
        data,
        {{"2024-03",
          {{"1",
            {{"text", "[\"\"pics/in\"\".png] [\"\"pics/gone\"\".png] [\"\"/gone\"\".jpg]"}}}}}});
    fs::create_directories(data / "pics");
    write_bytes(data / "pics" / "in.png", png_bytes);
    ASSERT_EQ(std::system(("cd " + data.string() + " && zip -q -r ../data.zip .").c_str()), 0);

    const auto zipped = read_folder(root.path() / "data.zip");
    ASSERT_TRUE(zipped) << zipped.error();
    const std::string in_id = photo_id("pics/in.png", png_bytes.size());
    EXPECT_EQ(zipped->photos,
              (std::vector<JournalPhoto>{{.id = in_id, .name = "pics/in.png", .outside = false}}));
    EXPECT_EQ(zipped->entries.at(0).content, "![](media:" + in_id + ")\npics/gone.png /gone.jpg");
    EXPECT_EQ(zipped->skipped,
              (std::vector<Skipped>{{.what = "pics/gone.png", .why = "图片文件不在导出中"},
                                    {.what = "/gone.jpg", .why = "图片文件不在这台电脑上"}}));

    // One month chosen on its own: its folder is the data folder.
    const auto single = read_folder(data / "2024-03.txt");
    ASSERT_TRUE(single) << single.error();
    const fs::path in = fs::absolute(data / "pics" / "in.png");
    EXPECT_EQ(single->photos,
              (std::vector<JournalPhoto>{{.id = photo_id(in.string(), png_bytes.size()),
                                          .name = in.string(),
                                          .outside = true}}));
}

TEST(RednotebookReader, RefusesAMonthItCannotRead) {
    struct Case {
        const char* file;
        std::string text;
        std::string reason;
    };
    // clang-format off
    const Case cases[] = {
        // A "billion laughs" month: each alias would repeat the one before nine times.
        {"2024-03.txt", "a: &a [lol, lol, lol, lol, lol, lol, lol, lol, lol]\n"
                        "b: &b [*a, *a, *a, *a, *a, *a, *a, *a, *a]\n"
                        "c: [*b, *b, *b, *b, *b, *b, *b, *b, *b]\n",
                                        "2024-03.txt 第 2 行: 使用了 YAML 别名，不予读取"},
        {"2024-03.txt", "1:\n  text: ok\n32:\n  text: no\n",
                                        "2024-03.txt 第 3 行: “32” 不是 2024 年 3 月中的一天"},
        {"2023-02.txt", "29: {text: no}\n",
                                        "2023-02.txt 第 1 行: “29” 不是 2023 年 2 月中的一天"},
        {"2024-03.txt", "1: {text: a}\n'2': {text: quoted}\n",
                                        "2024-03.txt 第 2 行: “2” 不是 2024 年 3 月中的一天"},
        {"2024-03.txt", "07: {text: a}\n",
                                        "2024-03.txt 第 1 行: “07” 不是 2024 年 3 月中的一天"},
        {"2024-03.txt", "1:\n  text: a\n2:\n  text: \xff\n",
                                        "2024-03.txt 第 4 行: 不是有效的 UTF-8 文本"},
        {"2024-03.txt", "- a\n- b\n",   "2024-03.txt 第 1 行: 不是按日记下的一个月"},
        {"1699-12.txt", "1: {text: a}\n",
                                        "1699-12.txt: 日期不在 1700 年至 2200 年之间"},
        {"2024-03.txt", "1: {text: [unclosed\n",
                                        "2024-03.txt 第 2 行: "},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TempDir dir;
        write_bytes(dir.path() / "2024-01.txt", "1: {text: fine}\n");
        write_bytes(dir.path() / c.file, c.text);
        const auto journal = read_folder(dir.path());
        ASSERT_FALSE(journal);
        EXPECT_TRUE(journal.error().starts_with(c.reason)) << journal.error();
    }
}

TEST(RednotebookReader, RefusesAFolderWithoutMonthsAndAMonthTooLargeToRead) {
    const TempDir empty;
    write_bytes(empty.path() / "notes.txt", "words");
    const auto none = read_folder(empty.path());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), empty.path().string() + " 中没有 YYYY-MM.txt 这样的月份文件");

    // A month that claims 600 MB: refused by its size, before a byte of it is read.
    const TempDir large;
    write_bytes(large.path() / "2024-03.txt", "");
    fs::resize_file(large.path() / "2024-03.txt", std::uintmax_t{600} << 20U);
    const auto huge = read_folder(large.path());
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error(), "2024-03.txt 大于 512 MB");
}

}  // namespace
}  // namespace quillnest
