// The Markdown form both ways: the names and front matter the export writes, notes of other
// programs read as entries with their photos, and a diary exported and read back exactly.
#include "archive/zip_reader.hpp"
#include "archive/zip_writer.hpp"
#include "base/clock.hpp"
#include "base/utf8.hpp"
#include "commands/photo_commands.hpp"
#include "import/journal_entries.hpp"
#include "import/journal_time.hpp"
#include "import/markdown_export.hpp"
#include "import/markdown_reader.hpp"
#include "test_images.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;
using namespace std::chrono;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Both ids are in the diary's own lower-case form. In the tests below they mostly stand for
// photos: one whose file exists in a journal, one that is referred to without being there. A note
// that carries the first id in capitals gets a derived id instead.
constexpr std::string_view an_id = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr std::string_view other_id = "6ba7b810-9dad-41d1-80b4-00c04fd430c8";

// The id comes from title and date alone, so two calls with the same arguments give entries with
// equal ids. Tests that compare by id set their own afterwards.
DiaryEntry entry_on(std::string date, std::string title) {
    // Members of a braced list are initialised in order, so the id is computed from title and date
    // before either is moved from. Moving a field above the id would hash an emptied string.
    return {.id = derived_entry_id(JournalFormat::Markdown, title + date),
            .title = std::move(title),
            .content = "正文",
            .mood = "😊",
            .weather = "",
            .tags = "",
            .date = std::move(date),
            .created_at = "2024-03-01T08:00:00+00:00",
            .updated_at = "2024-03-01T08:00:00+00:00"};
}

// Failure is reported without stopping the test, and the caller then gets an empty string. The
// error is streamed only when the check fails, which matters because a result that holds a value
// has no error to read.
std::string made_archive(const std::vector<DiaryEntry>& entries,
                         const std::vector<ArchivePhoto>& photos = {}) {
    auto archive = markdown_archive(entries, photos, system_clock::now());
    EXPECT_TRUE(archive.has_value()) << archive.error();
    return archive.value_or("");
}

// Names come back in the order the archive lists them, not sorted. One test relies on that order,
// so sorting is left to the callers that want it.
std::vector<std::string> names_in(const std::string& archive) {
    std::vector<std::string> names;
    const auto reader = ZipReader::open(std::string_view(archive));
    EXPECT_TRUE(reader.has_value()) << reader.error();
    for (const ZipEntry& entry : reader->entries()) {
        names.push_back(entry.name);
    }
    return names;
}

// A name that is not in the archive fails here. A member that is found but cannot be read comes
// back as an empty string, so it shows up in the caller's comparison instead.
std::string member(const std::string& archive, const std::string& name) {
    const auto reader = ZipReader::open(std::string_view(archive));
    const ZipEntry* entry = reader ? reader->find(name) : nullptr;
    EXPECT_NE(entry, nullptr) << name;
    return entry != nullptr ? reader->read(*entry, 1U << 26U).value_or("") : "";
}

// The path may be a folder, an exported zip or a single note; all three go through the same
// reader. The default mood differs from the one entry_on writes, so a mood that was filled in can
// be told from one that was read back.
Journal read_path(const fs::path& path) {
    auto files = SourceFiles::open(path);
    EXPECT_TRUE(files.has_value()) << files.error();
    auto journal = read_markdown(*files, {.default_mood = "🙂"});
    EXPECT_TRUE(journal.has_value()) << journal.error();
    return journal.value_or(Journal{});
}

struct Note {
    // Relative to the journal's folder, with "/" between folders, for example
    // "journal/2024/03/05.md".
    std::string name;
    std::string text;
};

// The notes written into a fresh folder and read as a journal.
class Notes {
  public:
    // Bytes are written as given, so a note can hold a byte order mark, CRLF line ends or invalid
    // UTF-8. The returned path lets a test open this one file by itself.
    fs::path put(const Note& note) {
        const fs::path path = m_dir.path() / note.name;
        fs::create_directories(path.parent_path());
        write_bytes(path, note.text);
        return path;
    }

    // The whole folder is read, including files put there earlier. Tests place photos with put
    // first and then pass the notes here.
    Journal read(const std::vector<Note>& notes) {
        for (const Note& note : notes) {
            put(note);
        }
        return read_path(m_dir.path());
    }

    // The instant a file was last changed, as the journal's files list it.
    std::string modified(const std::string& name) {
        // The time is taken from the same listing the reader works from and put in the same text
        // form as an entry's instants, so the two can be compared as strings. A file that is not
        // listed gives an empty string.
        const auto files = SourceFiles::open(m_dir.path());
        const SourceFiles::File* file = files ? files->find(name) : nullptr;
        return file != nullptr ? instant_text(file->modified) : "";
    }

    [[nodiscard]] const fs::path& path() const { return m_dir.path(); }

  private:
    // Each Notes object has a folder of its own, so a loop that makes one per case does not see
    // files of the case before.
    TempDir m_dir;
};

// Uses the machine's own time zone, as the reader does for a date without a time, so the expected
// instant holds wherever the tests run.
std::string midnight(year_month_day date) {
    return instant_text(TimeZone::local().to_instant(local_days{date}));
}

// The cases cover characters that file systems refuse, dots and spaces at either end, control
// characters, and names that differ only in letter case, which collide on some systems. CON and
// aux are reserved device names on Windows, so they get an underscore when no date stands in front
// of them. A date not written as YYYY-MM-DD, such as "2024-3-9", goes to the folder for undated
// entries and shares its numbering.
TEST(MarkdownExport, NamesAreSafeOnEveryFileSystemAndNeverRepeat) {
    // 300 bytes of one-byte characters. With 14 bytes taken by the date, its space and ".md", 255
    // - 14 = 241 remain, which is where the expected name is cut.
    const std::string long_title(100 * 3, 'x');
    std::string chinese;
    // Each of these characters takes three bytes, so a cut may not fall just anywhere: of the 241
    // bytes left, 80 characters fill 240 and the last byte stays unused.
    for (int i = 0; i < 100; ++i) {
        chinese += "日";
    }
    // 255 bytes at most: the date and its space (11), ".md" (3), and the copy's number.
    const std::string cut_chinese = chinese.substr(0, 80 * 3);
    // The suffix " (2)" takes four more bytes: 241 - 4 = 237, exactly 79 characters. The title is
    // shortened to make room for the number, not the other way round.
    const std::string cut_chinese_copy = chinese.substr(0, 79 * 3);
    struct Case {
        std::string date;
        std::string title;
        std::string name;
    };
    // clang-format off
    const std::vector<Case> cases{
        {"2024-03-01", "a/b\\c:d*e?f\"g<h>i|j",   "2024/03/2024-03-01 a_b_c_d_e_f_g_h_i_j.md"},
        {"2024-03-02", "  . 点和空格 .. ",         "2024/03/2024-03-02 点和空格.md"},
        {"2024-03-03", "一行\n两行\t制表\x01\x7f", "2024/03/2024-03-03 一行 两行 制表__.md"},
        {"2024-03-04", "",                         "2024/03/2024-03-04 无标题.md"},
        {"2024-03-04", "...",                      "2024/03/2024-03-04 无标题 (2).md"},
        {"2024-03-05", "早餐",                     "2024/03/2024-03-05 早餐.md"},
        {"2024-03-05", "早餐",                     "2024/03/2024-03-05 早餐 (2).md"},
        {"2024-03-05", "早餐",                     "2024/03/2024-03-05 早餐 (3).md"},
        {"2024-03-06", "Diary",                    "2024/03/2024-03-06 Diary.md"},
        {"2024-03-06", "diary",                    "2024/03/2024-03-06 diary (2).md"},
        {"2024-03-07", chinese,                    "2024/03/2024-03-07 " + cut_chinese + ".md"},
        {"2024-03-07", chinese,                    "2024/03/2024-03-07 " + cut_chinese_copy + " (2).md"},
        {"2024-03-08", long_title,                 "2024/03/2024-03-08 " + long_title.substr(0, 241) + ".md"},
        {"",           "一天",                     "无日期/一天.md"},
        {"2024-3-9",   "一天",                     "无日期/一天 (2).md"},
        {"",           "CON",                      "无日期/_CON.md"},
        {"",           "aux.txt",                  "无日期/_aux.txt.md"},
        {"2024-03-09", "CON",                      "2024/03/2024-03-09 CON.md"},
    };
    // clang-format on
    std::vector<DiaryEntry> entries;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The seconds of created_at are the case's index, padded to two digits so that the
        // instants also sort as text. This holds for up to 60 cases.
        entries.push_back(entry_on(cases[i].date, cases[i].title));
        // Entries of one day and title are named in the order they were written.
        entries.back().created_at =
            "2024-03-01T08:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "+00:00";
        expected.push_back(cases[i].name);
    }
    // With the input back to front, the numbering comes out as expected only if the export goes by
    // created_at and not by the order it was given.
    std::ranges::reverse(entries);
    std::vector<std::string> names = names_in(made_archive(entries));
    // Both lists are sorted because this test is about the names themselves; the order of files in
    // the archive is checked in another test.
    std::ranges::sort(names);
    std::ranges::sort(expected);
    EXPECT_EQ(names, expected);
    for (const std::string& name : names) {
        // The limit applies to one path component and counts bytes, not characters, so the folders
        // are left out. The UTF-8 check after it catches a cut inside a character.
        EXPECT_LE(fs::path(name).filename().string().size(), 255U) << name;
        EXPECT_FALSE(utf8_problem(name)) << name;
    }
}

TEST(MarkdownExport, FrontMatterQuotesEveryFieldAndWritesTagsAsAListOnlyInTheirOwnForm) {
    // The line break in this title becomes a space in the file name but an escaped \n in the front
    // matter, so the title survives although the name does not hold it exactly.
    DiaryEntry entry = entry_on("2024-03-01", "他说 \"好\" \\ 路径\n第二行");
    // The leading spaces and the single final line break must appear unchanged after the closing
    // line, with nothing added or trimmed.
    entry.content = "  正文\n";
    entry.tags = "工作, 旅行";
    entry.id = an_id;
    EXPECT_EQ(member(made_archive({entry}), "2024/03/2024-03-01 他说 _好_ _ 路径 第二行.md"),
              "---\n"
              "id: \"0f8fad5b-d9cb-469f-a165-70867728950e\"\n"
              "title: \"他说 \\\"好\\\" \\\\ 路径\\n第二行\"\n"
              "date: \"2024-03-01\"\n"
              "mood: \"😊\"\n"
              "weather: \"\"\n"
              "tags: [\"工作\", \"旅行\"]\n"
              "created_at: \"2024-03-01T08:00:00+00:00\"\n"
              "updated_at: \"2024-03-01T08:00:00+00:00\"\n"
              "---\n"
              "  正文\n");

    // Tags become a list only when joining the items with ", " gives back the exact text. "a,b"
    // lacks the space, " a" has one too many, and "a, a" and "a, , b" hold a repeated or empty
    // tag, so these stay one quoted string.
    struct Case {
        std::string tags;
        std::string written;
    };
    // clang-format off
    const std::vector<Case> cases{
        {"",          "[]"},
        {"a",         "[\"a\"]"},
        {"a, b, c",   "[\"a\", \"b\", \"c\"]"},
        {"a,b",       "\"a,b\""},
        {" a",        "\" a\""},
        {"a, a",      "\"a, a\""},
        {"a, , b",    "\"a, , b\""},
        {"a, \"b\"",  "[\"a\", \"\\\"b\\\"\"]"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tags);
        entry.tags = c.tags;
        const std::string archive = made_archive({entry});
        // The archive holds one note, so its first name is the right one. The line breaks on both
        // sides pin the whole tags line; without them "[]" could match part of a longer value.
        EXPECT_THAT(member(archive, names_in(archive).front()),
                    HasSubstr("\ntags: " + c.written + "\n"));
    }
}

// Any text in any field reads back as it was, whatever YAML would make of it unquoted.
TEST(MarkdownExport, EveryTextReadsBackExactly) {
    // clang-format off
    const std::vector<std::string> texts{
        "", " leading and trailing ", "\"quoted\"", "back\\slash\\", "line\nbreak\r\nand\rreturn",
        "tab\there", "null", "~", "true", "123", "- item", "key: value", "# not a comment",
        "[flow, list]", "{a: b}", "&anchor *alias", "!tag", "%directive", "@at `tick`",
        std::string("nul\0byte", 8), "\x01\x1f\x7f", "\xc2\x85 next line", "\xe2\x80\xa8 ls \xe2\x80\xa9 ps",
        "\xef\xbb\xbf bom", "\xef\xbf\xbe \xef\xbf\xbf", "\xc2\x80\xc2\x9f c1", "😀🌧️ 表情", "---", "...",
        "'single'", "\\x41 \\u0041",
    };
    // clang-format on
    std::vector<DiaryEntry> entries;
    // The same text goes into title, mood, weather, tags and content, so each is tried both as
    // quoted YAML and as plain body text. Several of these titles are not usable as file names, so
    // the title has to come back from the front matter.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        DiaryEntry entry = entry_on("2024-04-01", texts[i]);
        // The id is taken from the index, so it does not depend on the odd text being tried.
        entry.id = derived_entry_id(JournalFormat::Markdown, std::to_string(i));
        entry.mood = texts[i];
        entry.weather = texts[i];
        entry.tags = texts[i];
        entry.content = texts[i];
        entries.push_back(entry);
    }
    const TempDir dir;
    write_bytes(dir.path() / "export.zip", made_archive(entries));
    Journal journal = read_path(dir.path() / "export.zip");
    // The reader goes through files by name, which is not the order of the list above. Sorting
    // both sides by id pairs each entry with its own copy.
    std::ranges::sort(journal.entries, {}, &DiaryEntry::id);
    std::ranges::sort(entries, {}, &DiaryEntry::id);
    ASSERT_EQ(journal.entries.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Dumping the title as JSON escapes control characters, so a failure message shows which
        // text it was.
        EXPECT_EQ(journal.entries[i], entries[i]) << Json(entries[i].title).dump();
    }
    // Nothing may be reported either: an entry that reads back right but leaves a warning would
    // still fail.
    EXPECT_TRUE(journal.skipped.empty());
}

// Enough notes that they are written and packed on several threads: each file still holds its
// own entry under its own name, the files come in the order of their days, and the copies of a
// title are numbered in the order they were written.
TEST(MarkdownExport, ManyNotesEachKeepTheirOwnEntryNameAndPlace) {
    // The count has to be a multiple of the days, because the place computed below assumes count /
    // days = 500 notes for each day.
    constexpr int count = 1'500;
    constexpr int days = 3;
    std::vector<DiaryEntry> entries;
    std::vector<std::string> expected(count);
    std::vector<std::string> expected_ids(count);
    for (int i = 0; i < count; ++i) {
        DiaryEntry entry = entry_on("2024-05-0" + std::to_string(1 + (i % days)), "早餐");
        entry.id = derived_entry_id(JournalFormat::Markdown, std::to_string(i));
        // One second apart, so every entry has its own created_at and the numbering of the copies
        // has one right answer.
        entry.created_at = instant_text(sys_days{2024y / 5 / 1} + seconds(i));
        // The body names its index and varies in length from note to note, so files swapped
        // between threads would not look alike.
        entry.content = "第 " + std::to_string(i) + " 篇\n" + std::string(i % 97, 'x');
        entry.tags = i % 2 == 0 ? "工作, 旅行" : "";
        // For i = 7 the day is 7 % 3 = 1, so 2024-05-02; the copy is 7 / 3 + 1 = 3, giving "早餐
        // (3)"; and the place is 1 * 500 + 2 = 502.
        const int copy = (i / days) + 1;
        // Day by day, and within a day in the order written.
        const int place = ((i % days) * (count / days)) + (i / days);
        expected_ids[place] = entry.id;
        expected[place] = "2024/05/" + entry.date + " 早餐" +
                          (copy == 1 ? "" : " (" + std::to_string(copy) + ")") + ".md";
        entries.push_back(std::move(entry));
    }
    std::vector<DiaryEntry> shuffled = entries;
    std::ranges::reverse(shuffled);
    const std::string archive = made_archive(shuffled);
    // Compared without sorting, since the order in the archive is part of what is promised. Copy
    // 10 has to follow copy 9, which an order by name would not give.
    EXPECT_EQ(names_in(archive), expected);
    // The entry each file holds is the one its name is for.
    const auto reader = ZipReader::open(std::string_view(archive));
    ASSERT_TRUE(reader.has_value()) << reader.error();
    ASSERT_EQ(reader->entries().size(), expected_ids.size());
    for (std::size_t place = 0; place < expected_ids.size(); ++place) {
        const auto note = reader->read(reader->entries()[place], 1U << 20U);
        ASSERT_TRUE(note.has_value()) << note.error();
        // Looking for the id line at a given place ties the content to the name found at the same
        // index.
        EXPECT_THAT(*note, HasSubstr("\nid: \"" + expected_ids[place] + "\"\n")) << place;
    }

    const TempDir dir;
    write_bytes(dir.path() / "export.zip", archive);
    Journal journal = read_path(dir.path() / "export.zip");
    // The reader's order by name puts "(10)" before "(2)", so both lists are brought into the
    // order of their ids before comparing.
    std::ranges::sort(journal.entries, {}, &DiaryEntry::id);
    std::ranges::sort(entries, {}, &DiaryEntry::id);
    EXPECT_EQ(journal.entries, entries);
    EXPECT_TRUE(journal.skipped.empty());
}

// Refused at once, before thousands of notes are written for nothing.
TEST(MarkdownExport, MoreFilesThanAnArchiveHoldsAreRefused) {
    // Exactly as many notes as an archive may hold. One photo more, or one note more, passes the
    // limit by one, which shows that notes and photos count against it together. The repeated ids
    // do not matter here.
    const std::vector<DiaryEntry> entries(ZipWriter::max_entries, entry_on("2024-03-01", "一天"));
    const std::vector<ArchivePhoto> photo{
        {.id = std::string(an_id), .kind = ImageKind::Jpeg, .bytes = "jpeg"}};
    const auto with_photo = markdown_archive(entries, photo, system_clock::now());
    ASSERT_FALSE(with_photo.has_value());
    EXPECT_EQ(with_photo.error(), "文件过多");
    std::vector<DiaryEntry> one_more = entries;
    one_more.push_back(entry_on("2024-03-02", "一天"));
    const auto notes_alone = markdown_archive(one_more, {}, system_clock::now());
    ASSERT_FALSE(notes_alone.has_value());
    EXPECT_EQ(notes_alone.error(), "文件过多");
}

TEST(MarkdownReader, FrontMatterGivesTheFieldsItHas) {
    Notes notes;
    const std::string uuid(an_id);
    // Files named by a letter can get their date from the front matter alone, while the dated
    // names have one to fall back on. A block may close with "..." as well as "---". One that is
    // not closed, is broken, or is no set of keys stays in the content as ordinary text.
    const Journal journal = notes.read({
        {"a.md", "---\ntitle: 早餐\ndate: 2024-03-01\ntags: [a, b]\nmood: 😀\n---\n正文\n"},
        {"b.md", "---\r\ndate: \"2024/03/02\"\r\ntags:\r\n  - x\r\n  - y,z\r\n...\r\n正文\r\n"},
        {"c.md", "---\ndate: 2024-03-03T23:30:00+08:00\ntags: 'x,y'\nweather: ☀️\n---\n"},
        {"d.md", "---\nid: " + uuid +
                     "\ndate: 2024-03-04 07:05\ncreated_at: 2024-03-04T07:05:00.5Z"
                     "\nupdated_at: 2024-03-05T00:00:00+01:00\nmood: ''\n---\n\n正文"},
        {"e.md",
         "---\nid: 0F8FAD5B-D9CB-469F-A165-70867728950E\ndate: 2024-03-05\n---\n# 标题\n正文"},
        {"2024-03-06.md", "---\ntitle: 名字里有日期\n---\n正文"},
        {"2024-03-07.md", "---\ndate: 2024-02-30\nupdated_at: 昨天\n---\n正文"},
        {"2024-03-08 not closed.md", "---\ntitle: 没有结束\n正文"},
        {"2024-03-09 broken.md", "---\ntitle: [\n---\n正文"},
        {"2024-03-10 rules.md", "---\n只是一条分隔线\n---\n正文"},
        {"f.md", "---\ndate: someday\n---\n正文"},
    });
    // Listed by date. There are ten rows for eleven notes, because f.md has no usable date in
    // either place and gives no entry.
    struct Expected {
        std::string title;
        std::string date;
        std::string content;
        std::string tags;
        std::string mood;
        std::string weather;
    };
    // clang-format off
    const std::vector<Expected> expected{
        {"早餐",            "2024-03-01", "正文\n",                "a, b", "😀", ""},
        {"b",               "2024-03-02", "正文\r\n",              "x, y，z", "🙂", ""},
        {"c",               "2024-03-03", "",                      "x,y",  "🙂", "☀️"},
        {"d",               "2024-03-04", "\n正文",                "",     "",   ""},
        {"标题",            "2024-03-05", "正文",                  "",     "🙂", ""},
        {"名字里有日期",    "2024-03-06", "正文",                  "",     "🙂", ""},
        {"",                "2024-03-07", "正文",                  "",     "🙂", ""},
        {"not closed",      "2024-03-08", "---\ntitle: 没有结束\n正文", "", "🙂", ""},
        {"broken",          "2024-03-09", "---\ntitle: [\n---\n正文", "",  "🙂", ""},
        {"rules",           "2024-03-10", "---\n只是一条分隔线\n---\n正文", "", "🙂", ""},
    };
    // clang-format on
    std::vector<DiaryEntry> entries = journal.entries;
    // The reader lists digits before letters, so the order is changed to that of the expected
    // rows. Each note has a different date, which makes this order unambiguous.
    std::ranges::sort(entries, {}, &DiaryEntry::date);
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const DiaryEntry& entry = entries[i];
        const Expected& want = expected[i];
        SCOPED_TRACE(want.date);
        EXPECT_EQ(entry.title, want.title);
        EXPECT_EQ(entry.date, want.date);
        // Only the line break that ends the closing line belongs to the front matter: the blank
        // line after it in d.md is kept as a leading "\n".
        EXPECT_EQ(entry.content, want.content);
        // List items are joined with ", ", so a comma inside an item is replaced by a full-width
        // one: "y,z" becomes "y，z" and stays one tag. The single string 'x,y' is kept as written.
        EXPECT_EQ(entry.tags, want.tags);
        // A mood given as empty stays empty, as in d.md. The default applies when the key is
        // missing.
        EXPECT_EQ(entry.mood, want.mood);
        EXPECT_EQ(entry.weather, want.weather);
    }
    // Instants: written with the date, or given; else the day's start here and the file's time.
    EXPECT_EQ(entries[0].created_at, midnight(2024y / 3 / 1));
    EXPECT_EQ(entries[0].updated_at, notes.modified("a.md"));
    // 23:30 at +08:00 is 15:30 in UTC. The entry's date remains the day as written, not the day of
    // the converted instant.
    EXPECT_EQ(entries[2].created_at, "2024-03-03T15:30:00+00:00");
    // created_at wins over the 07:05 in the date field. The half second is written out with three
    // digits.
    EXPECT_EQ(entries[3].created_at, "2024-03-04T07:05:00.500+00:00");
    EXPECT_EQ(entries[3].updated_at, "2024-03-04T23:00:00+00:00");
    // The updated_at of this note cannot be read, so it falls back to the file's time just as a
    // missing one does.
    EXPECT_EQ(entries[6].updated_at, notes.modified("2024-03-07.md"));
    // Only an id in the diary's own form is taken as it is.
    EXPECT_EQ(entries[3].id, an_id);
    // The id in e.md is a UUID in capitals, which is not the diary's form, so the id is derived
    // from the file's name as for a note without one.
    EXPECT_EQ(entries[4].id, derived_entry_id(JournalFormat::Markdown, "e.md"));
    EXPECT_EQ(entries[0].id, derived_entry_id(JournalFormat::Markdown, "a.md"));

    std::vector<std::string> reasons;
    for (const Skipped& skipped : journal.skipped) {
        reasons.push_back(skipped.what + ": " + skipped.why);
    }
    // Only unreadable YAML and unusable dates are reported. The unclosed block and the one holding
    // plain text between two rules pass without a word. The position in the YAML message is left
    // open, up to the number after "第".
    EXPECT_THAT(reasons,
                ElementsAre("2024-03-07.md: 前言的日期“2024-02-30”无法识别，改用文件名中的日期",
                            "2024-03-07.md: updated_at“昨天”无法识别，已忽略",
                            HasSubstr("2024-03-09 broken.md: 前言不是有效的 YAML（2024-03-09 "
                                      "broken.md 第 "),
                            "f.md: 前言的日期“someday”无法识别，文件名中也没有日期"));
}

TEST(MarkdownReader, DailyNoteNamesGiveTheDateAndTheRestTheTitle) {
    Notes notes;
    // The date may use dashes, dots or no separator, or be spread over folders as in
    // journal/2024/03/05.md. What follows it, less the separator, is the title. Month 13 and a run
    // of nine digits are not dates. Extensions match in either letter case.
    const Journal journal = notes.read({
        {"2024-03-01.md", "正文"},
        {"2024-03-02 Title.md", "正文"},
        {"20240303.txt", "正文"},
        {"20240304_晨记.markdown", "正文"},
        {"journal/2024/03/05.md", "正文"},
        {"journal/2024/03/06 下午.MD", "正文"},
        {"notes/2024.03.07 - 散步.md", "正文"},
        {"2024-03-08-小记.TXT", "正文"},
        {"README.md", "说明"},
        {"2024-13-01.md", "不是日子"},
        {"202403099.md", "数字太多"},
        {".obsidian/2024-03-01.md", "隐藏的"},
        {"2024/.trash/2024-03-01.md", "隐藏的"},
        {"2024-03-01.png", "不是笔记"},
        {"2024-03-01.md.bak", "不是笔记"},
    });
    std::vector<std::string> read;
    for (const DiaryEntry& entry : journal.entries) {
        read.push_back(entry.date + "|" + entry.title);
    }
    // In the order of the names: "-" before "/" before the digits.
    EXPECT_THAT(
        read, ElementsAre("2024-03-01|", "2024-03-02|Title", "2024-03-08|小记", "2024-03-03|",
                          "2024-03-04|晨记", "2024-03-05|", "2024-03-06|下午", "2024-03-07|散步"));
    std::vector<std::string> skipped;
    // Notes without a date are reported, whereas files in folders starting with a dot and files
    // with other extensions are passed over silently and must not appear here.
    for (const Skipped& item : journal.skipped) {
        EXPECT_EQ(item.why, "文件名和前言中都没有日期");
        skipped.push_back(item.what);
    }
    EXPECT_THAT(skipped, ElementsAre("2024-13-01.md", "202403099.md", "README.md"));
}

// Only a first-level heading with text, on the first line that is not blank, is taken. It is
// removed together with one blank line after it, so three line breaks after the heading leave
// "\n正文". Closing marks are dropped, but the "#" in "C#" stays because no space precedes it. In
// other cases the title comes from the file name.
TEST(MarkdownReader, AnOpeningHeadingIsTheTitleAndLeavesTheText) {
    struct Case {
        std::string text;
        std::string title;
        std::string content;
    };
    // clang-format off
    const std::vector<Case> cases{
        {"# 标题\n\n正文",          "标题",       "正文"},
        {"# 标题\n正文",            "标题",       "正文"},
        {"\n\n# 标题\n\n\n正文",    "标题",       "\n正文"},
        {"# 标题 ##\n正文",         "标题",       "正文"},
        {"# C# 入门\n",             "C# 入门",    ""},
        {"# 标题\r\n\r\n正文\r\n",  "标题",       "正文\r\n"},
        {"#标题\n正文",             "名字",       "#标题\n正文"},
        {"## 二级\n正文",           "名字",       "## 二级\n正文"},
        {"正文\n# 后面的标题",      "名字",       "正文\n# 后面的标题"},
        {"# \n正文",                "名字",       "# \n正文"},
        {"\xef\xbb\xbf# 标题\n正文", "标题",      "正文"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Notes notes;
        const Journal journal = notes.read({{"2024-03-01 名字.md", c.text}});
        ASSERT_EQ(journal.entries.size(), 1U);
        EXPECT_EQ(journal.entries[0].title, c.title);
        EXPECT_EQ(journal.entries[0].content, c.content);
    }
}

TEST(MarkdownReader, ImagesInTheJournalBecomeItsPhotos) {
    Notes notes;
    // A file named by an id in the diary's form keeps that id as a photo, as the export's own
    // photos do; other images get a derived one.
    const std::string kept = "media/" + std::string(an_id) + ".jpg";
    // No such file is put in the folder. The link is still rewritten to its id, because the name
    // alone tells which photo it was.
    const std::string gone = "media/" + std::string(other_id) + ".webp";
    const std::string note = "2024/03/2024-03-01.md";
    notes.put({"pics/cat.jpg", "cat"});
    notes.put({"2024/03/cat two.PNG", "two cats"});
    notes.put({kept, "a photo of the export"});
    notes.put({"2024/03/doc.pdf", "not an image"});
    // The id is derived from the journal-relative name, a zero byte and the file's size: "cat" has
    // 3 bytes. The explicit length of 22 is 9 for "markdown:", 12 for the name and 1 for the zero
    // byte, at which a plain C string would end.
    const std::string cat = derived_photo_id(std::string("markdown:pics/cat.jpg\0", 22) + "3");
    // Here the length is 9 + 19 + 1 = 29, and "two cats" has 8 bytes. The name is the decoded one
    // with its space, so the link written with %20 and the one in angle brackets lead to the same
    // id.
    const std::string two =
        derived_photo_id(std::string("markdown:2024/03/cat two.PNG\0", 29) + "8");
    const std::string id(an_id);
    const std::string gone_id(other_id);
    // Only the target changes: alternative text, angle brackets and titles stay as written. Web
    // addresses, ordinary links, escaped images and files that are not images are left alone,
    // while an image inside backticks is rewritten too.
    struct Link {
        std::string written;
        std::string read;
    };
    // clang-format off
    const std::vector<Link> links{
        {"![猫](../../pics/cat.jpg)",                   "![猫](media:" + cat + ")"},
        {"![](cat%20two.PNG)",                          "![](media:" + two + ")"},
        {"![又一只](<cat two.PNG> \"标题\")",            "![又一只](<media:" + two + "> \"标题\")"},
        {"![again](./../../pics/cat.jpg 'title')",      "![again](media:" + cat + " 'title')"},
        {"![x](../../" + kept + ")",                    "![x](media:" + id + ")"},
        {"![y](../../" + gone + ")",                    "![y](media:" + gone_id + ")"},
        {"![z](gone.jpg) ![w](../../../../etc/x.jpg)",  "![z](gone.jpg) ![w](../../../../etc/x.jpg)"},
        {"![](https://example.invalid/a.jpg)",          "![](https://example.invalid/a.jpg)"},
        {"![d](doc.pdf) ![]() ![e]",                    "![d](doc.pdf) ![]() ![e]"},
        {"[链接](../../pics/cat.jpg)",                  "[链接](../../pics/cat.jpg)"},
        {"\\![转义](../../pics/cat.jpg)",               "\\![转义](../../pics/cat.jpg)"},
        {"`![代码里也算](../../pics/cat.jpg)`",         "`![代码里也算](media:" + cat + ")`"},
    };
    // clang-format on
    std::string written;
    std::string read;
    // All links share one note, so a photo linked several times has to be listed once, at the
    // place of its first use.
    for (const Link& link : links) {
        written += link.written + "\n";
        read += link.read + "\n";
    }
    const Journal journal = notes.read({{note, written}});
    ASSERT_EQ(journal.entries.size(), 1U);
    EXPECT_EQ(journal.entries[0].content, read);
    EXPECT_EQ(journal.photos, (std::vector<JournalPhoto>{
                                  {.id = cat, .name = "pics/cat.jpg", .outside = false},
                                  {.id = two, .name = "2024/03/cat two.PNG", .outside = false},
                                  {.id = std::string(an_id), .name = kept, .outside = false}}));
    // A missing file is reported by its path within the journal, but a link that leaves the
    // journal is reported as written. The web address and the PDF are left in place without a
    // report.
    EXPECT_EQ(journal.skipped,
              (std::vector<Skipped>{
                  {.what = gone, .why = "文件不在导出中，条目显示为图片不可用"},
                  {.what = "2024/03/gone.jpg", .why = "文件不在导出中，保留原链接"},
                  {.what = "../../../../etc/x.jpg", .why = "链接指向导出之外，保留原样"},
              }));
}

// A note made to make a scan of its links go back and forth: each byte is read a bounded number
// of times, so these take milliseconds rather than the hours a rescan from each "![" would.
TEST(MarkdownReader, HostileBracketsAreReadInOnePass) {
    // None of the pieces contains a closing parenthesis, so however often they repeat no image is
    // ever complete and the text must come back unchanged.
    const std::vector<std::string> pieces{"![",        "![a](",   "![a](<",
                                          "![a](b \"", "![a](((", "\\![a]("};
    for (const std::string& piece : pieces) {
        SCOPED_TRACE(piece);
        std::string text;
        // Four MiB of each piece makes a scan with quadratic cost obvious. No time is asserted, so
        // such a scan shows as a run that drags on, not as a failed check.
        while (text.size() < (std::size_t{4} << 20U)) {
            text += piece;
        }
        Notes notes;
        const Journal journal = notes.read({{"2024-03-01.md", text}});
        ASSERT_EQ(journal.entries.size(), 1U);
        EXPECT_EQ(journal.entries[0].content, text);
    }
}

TEST(MarkdownReader, OneNoteChosenAloneTakesTheImagesBesideIt) {
    Notes notes;
    notes.put({"pics/cat.jpg", "cat"});
    // The byte order mark must neither end up in the content nor keep the image right after it
    // from being seen.
    const fs::path note = notes.put({"2024-03-01 单篇.md", "\xef\xbb\xbf![猫](pics/cat.jpg)"});
    const Journal journal = read_path(note);
    ASSERT_EQ(journal.entries.size(), 1U);
    // The same id as when the whole folder is read, so choosing one note or its folder gives the
    // photo the same identity.
    const std::string cat = derived_photo_id(std::string("markdown:pics/cat.jpg\0", 22) + "3");
    EXPECT_EQ(journal.entries[0].title, "单篇");
    EXPECT_EQ(journal.entries[0].content, "![猫](media:" + cat + ")");
    // The photo is not among the files opened, which are the note alone, so it is marked as
    // outside and named by its full path instead of a relative one.
    EXPECT_EQ(
        journal.photos,
        (std::vector<JournalPhoto>{
            {.id = cat, .name = (notes.path() / "pics" / "cat.jpg").string(), .outside = true}}));
}

TEST(MarkdownReader, TextThatIsNotUtf8RefusesTheJournalNamingTheLine) {
    Notes notes;
    notes.put({"2024-03-01.md", "好"});
    // These two bytes are a character in GBK but not valid UTF-8. They stand on the second line,
    // and lines are counted from 1.
    notes.put({"2024-03-02.txt", "第一行\n\xb0\xa1 GBK 的字"});
    const auto files = SourceFiles::open(notes.path());
    ASSERT_TRUE(files);
    // Called directly, since read_path treats a refusal as a failure. The good first note does not
    // save the journal: no partial result is returned.
    const auto journal = read_markdown(*files, {});
    ASSERT_FALSE(journal);
    EXPECT_EQ(journal.error(), "2024-03-02.txt 第 2 行: 不是有效的 UTF-8 文本");
}

class Diary : public TestDiary {
  public:
    void write(const Json& request) { ok("create_entry", {{"req", request}}); }

    std::vector<DiaryEntry> entries() {
        std::vector<DiaryEntry> entries;
        // The command's result is a JSON string that itself contains JSON text, so it is parsed a
        // second time here.
        const Json document = Json::parse(ok("export_data").get<std::string>());
        for (const Json& entry : document["diary_entries"]) {
            entries.push_back({.id = entry["id"],
                               .title = entry["title"],
                               .content = entry["content"],
                               .mood = entry["mood"],
                               .weather = entry["weather"],
                               .tags = entry["tags"],
                               .date = entry["date"],
                               .created_at = entry["created_at"],
                               .updated_at = entry["updated_at"]});
        }
        // Sorted by id, the order the journal's entries are brought into before the two are
        // compared.
        std::ranges::sort(entries, {}, &DiaryEntry::id);
        return entries;
    }
};

// The form in which an entry's content points to a photo. The export turns it into a relative file
// link and the reader turns it back.
std::string reference(const std::string& id) {
    return "![照片](media:" + id + ")";
}

// The parameter says whether the diary is encrypted; both runs must give the same export.
class MarkdownRoundTrip : public ::testing::TestWithParam<bool> {
  protected:
    static void SetUpTestSuite() { start_image_library(); }
};

// The central promise: a diary exported as Markdown reads back as exactly its entries, with the
// same ids, and its photos under the names the export gave them.
TEST_P(MarkdownRoundTrip, ADiaryReadsBackAsItWas) {
    Diary diary;
    if (GetParam()) {
        // Switched on before anything is written, so all photos and entries of this run are made
        // with encryption enabled.
        diary.ok("set_encryption", {{"enabled", true}});
    }
    // The odd fraction of a second ends up in created_at, so an export that rounded its instants
    // would not compare equal.
    diary.app.clock().set_now(sys_days{2024y / 3 / 1} + 8h + 123456789ns);
    const std::string jpeg =
        diary.ok("add_photo", {{"data", image_data(quadrants(64, 48, "jpeg"))}})["id"];
    // This PNG leaves the diary as .webp and the one before as .jpg, so both file extensions are
    // exercised.
    const std::string webp =
        diary.ok("add_photo", {{"data", image_data(quadrants(32, 32, "png", true))}})["id"];
    std::string long_title;
    // 120 characters of three bytes make 360, more than a file name can hold. The name is cut, so
    // the full title has to come from the front matter.
    for (int i = 0; i < 120; ++i) {
        long_title += "长";
    }
    // The body has its own "---" and "..." lines, which must not be taken for the end of the front
    // matter, and the tags lack the space that would make them a list.
    diary.write({{"title", "他说 \"好\" \\ 路径\\"},
                 {"content", "  开头有空格\n\n\n空行之后\n---\n...\n结尾有换行\n"},
                 {"mood", ""},
                 {"weather", ""},
                 {"tags", "a,b"},
                 {"date", "2024-03-01"}});
    diary.app.clock().set_now(sys_days{2024y / 3 / 1} + 9h);
    // The second reference names a photo the diary does not have. It must survive the trip as
    // well, beside CRLF line ends.
    diary.write({{"title", "早餐"},
                 {"content", "第一行\r\n第二行\r\n" + reference(jpeg) + "\n" +
                                 reference(std::string(an_id)) + "\n"},
                 {"mood", "😀"},
                 {"weather", "☀️"},
                 {"tags", "工作, 旅行"},
                 {"date", "2024-03-01"}});
    // An hour later than the first entry of this title and day, so this one is the copy that gets
    // " (2)".
    diary.app.clock().set_now(sys_days{2024y / 3 / 1} + 10h);
    diary.write({{"title", "早餐"}, {"content", reference(webp)}, {"date", "2024-03-01"}});
    diary.write({{"title", ""}, {"content", ""}, {"date", "2023-12-31"}});
    // The body looks like front matter followed by a heading. Since the export writes its own
    // block first, neither may be taken as the title.
    diary.write({{"title", "控制\x01\t字符: - [ ] # &a"},
                 {"content", "---\ntitle: 假的前言\n---\n# 不是标题\n"},
                 {"tags", " 前面有空格"},
                 {"date", "2024-02-29"}});
    diary.write({{"title", long_title}, {"content", "😀🌧️"}, {"date", "2024-03-02"}});
    // Moving the clock makes updated_at differ from created_at for the entry changed below.
    diary.app.clock().set_now(sys_days{2024y / 3 / 5} + 10h + 5ms);
    const std::vector<DiaryEntry> before = diary.entries();
    ASSERT_EQ(before.size(), 6U);
    // Which entry this is depends on the ids, so the checks below have to hold for any of the six.
    // Appending to the content keeps its photo references intact.
    diary.ok("update_entry", {{"req",
                               {{"id", before[0].id},
                                {"title", before[0].title},
                                {"content", before[0].content + "改过"},
                                {"mood", before[0].mood},
                                {"weather", before[0].weather},
                                {"tags", before[0].tags},
                                {"date", before[0].date}}}});
    // Read again after the update: this list, not the one before it, is what the journal must
    // match.
    const std::vector<DiaryEntry> entries = diary.entries();

    const TempDir dir;
    const fs::path path = dir.path() / "日记.zip";
    const Json exported = diary.ok("export_markdown", {{"path", path.string()}});
    // Two photos, not three: the reference to a photo the diary lacks adds no file.
    EXPECT_EQ(exported, Json({{"entries", 6}, {"photos", 2}, {"bytes", fs::file_size(path)}}));
    struct stat status{};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The archive holds the diary in plain text, even from an encrypted one, so the file is
    // readable and writable by its owner alone.
    EXPECT_EQ(status.st_mode & 0777U, 0600U);

    const std::string archive = read_bytes(path);
    const std::vector<std::string> names = names_in(archive);
    EXPECT_THAT(names,
                ::testing::IsSupersetOf({std::string("2024/03/2024-03-01 早餐.md"),
                                         std::string("2024/03/2024-03-01 早餐 (2).md"),
                                         std::string("2023/12/2023-12-31 无标题.md"),
                                         "media/" + jpeg + ".jpg", "media/" + webp + ".webp"}));
    // Six notes and two photos. The superset check above would let extra files through; this count
    // does not.
    EXPECT_EQ(names.size(), 8U);
    const auto display = read_media(diary.app.state(), "/media/" + jpeg);
    ASSERT_TRUE(display);
    // The photo is stored as the app itself serves it, which in the encrypted run means already
    // decrypted.
    EXPECT_EQ(member(archive, "media/" + jpeg + ".jpg"), display->bytes);
    // Any Markdown program finds the photo beside the note.
    EXPECT_THAT(member(archive, "2024/03/2024-03-01 早餐.md"),
                HasSubstr("![照片](../../media/" + jpeg + ".jpg)\n![照片](../../media/" +
                          std::string(an_id) + ".jpg)\n"));

    Journal journal = read_path(path);
    ASSERT_TRUE(settle_journal(journal));
    // Files are read in the order of their names, not of their ids, so entries and photos are both
    // sorted before they are compared.
    std::ranges::sort(journal.entries, {}, &DiaryEntry::id);
    EXPECT_EQ(journal.entries, entries);
    std::ranges::sort(journal.photos, {}, &JournalPhoto::id);
    std::vector<JournalPhoto> photos{
        {.id = jpeg, .name = "media/" + jpeg + ".jpg", .outside = false},
        {.id = webp, .name = "media/" + webp + ".webp", .outside = false}};
    std::ranges::sort(photos, {}, &JournalPhoto::id);
    EXPECT_EQ(journal.photos, photos);
    // The missing photo was exported as a .jpg link. Its name still holds the id, so the content
    // reads back exactly and the one trace is this report.
    EXPECT_EQ(journal.skipped,
              (std::vector<Skipped>{{.what = "media/" + std::string(an_id) + ".jpg",
                                     .why = "文件不在导出中，条目显示为图片不可用"}}));
}

// Bool() runs the suite with false and true, which the generator names Plain and Sealed.
INSTANTIATE_TEST_SUITE_P(PlainAndSealed, MarkdownRoundTrip, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Sealed" : "Plain"; });

TEST(MarkdownExportCommand, RefusalsAreWordedAndLeaveNoFile) {
    Diary diary;
    diary.write({{"title", "一天"}, {"content", "没有照片"}});
    const TempDir dir;
    // The parent folder does not exist, and the command is expected to refuse rather than create
    // it. The text after the last colon is left open.
    const fs::path nowhere = dir.path() / "没有的文件夹" / "日记.zip";
    EXPECT_THAT(diary.refused("export_markdown", {{"path", nowhere.string()}}),
                ::testing::StartsWith("导出失败: 无法写入 " + nowhere.string() + ": "));
    EXPECT_EQ(diary.refused("export_markdown", {{"path", ""}}), "导出失败: 没有选择保存位置");
    // A missing key is refused before the command runs, with a different message from the one for
    // an empty path.
    EXPECT_EQ(diary.refused("export_markdown", Json::object()),
              "invalid args `path` for command `export_markdown`: command export_markdown missing "
              "required key path");
    // Done last, because the refusals above need an unlocked diary. This path could be written, so
    // the lock alone is the reason for the refusal.
    diary.ok("lock");
    EXPECT_EQ(diary.refused("export_markdown", {{"path", (dir.path() / "a.zip").string()}}),
              "应用已锁定");
    // Covers all the attempts at once: no archive, no half-written file and no newly made folder
    // may remain.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace quillnest::testing
