// The mood tracker's CSV export, in both header shapes the app has written, read into entries.
#include "import/daylio_reader.hpp"

#include "base/clock.hpp"
#include "import/journal_entries.hpp"
#include "import/journal_time.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillnest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using testing::TempDir;
using testing::write_bytes;

// Feeds small CSV texts to read_daylio and compares the resulting Journal, or the error text, with
// exact expected values. The usual path is read_text, which writes the text to a temporary
// daylio.csv, sets the file's change time and hands over to read_path, which opens it through
// SourceFiles and decodes it. The huge note and the folder cases lay out their own files and call
// read_path directly. Expected creation times go through local_instant, so they follow the time
// zone of the computer running the tests. Error and skip messages are compared word for word, so a
// changed wording in the reader must be changed here too.
constexpr std::string_view header = "full_date,date,weekday,time,mood,activities,note_title,note\n";
// The older shape splits the year from the day and has no note_title, so its rows carry seven
// fields where the current ones carry eight.
constexpr std::string_view old_header = "year,date,weekday,time,mood,activities,note\n";

// The instant a local wall-clock time on this computer stands for, as the reader writes it.
std::string local_instant(year_month_day date, minutes time) {
    // The sum is a local time without a zone; to_instant then applies this computer's zone. A
    // fixed UTC string here would match only on machines in one zone.
    return instant_text(TimeZone::local().to_instant(local_days{date} + time));
}

// Takes a file or a folder. A failure to open comes back as the same kind of error as a failure to
// decode, so a test has a single result to check.
Decoded<Journal> read_path(const fs::path& path, const JournalContext& context = {}) {
    auto files = SourceFiles::open(path);
    if (!files) {
        return std::unexpected(files.error());
    }
    return read_daylio(*files, context);
}

// The text as `daylio.csv`, last changed at `modified`.
Decoded<Journal> read_text(const std::string& text, const JournalContext& context = {},
                           sys_seconds modified = sys_days{2030y / 1 / 1}) {
    // The folder belongs to this call, so reading has to finish before the return; callers get
    // just the decoded Journal.
    const TempDir dir;
    const fs::path path = dir.path() / "daylio.csv";
    write_bytes(path, text);
    // This has to follow the write, which would set the change time to now. The reader takes
    // updated_at from it, so the tests need it fixed.
    fs::last_write_time(path, fs::file_time_type::clock::from_sys(modified));
    return read_path(path, context);
}

TEST(DaylioReader, ReadsTheCurrentExportIntoEntries) {
    // The two rows differ on purpose: a 12-hour time, quoted fields and a <br> in the first, a
    // 24-hour time and empty trailing fields in the second.
    const auto journal = read_text(
        std::string(header) +
        "2024-03-02,March 2,Saturday,8:05 PM,rad,\"friends | good meal\",Fun,\"Great<br>day\"\n"
        "2024-03-01,March 1,Friday,07:30,awful,,,\n");
    ASSERT_TRUE(journal) << journal.error();
    EXPECT_EQ(journal->format, JournalFormat::Daylio);
    EXPECT_TRUE(journal->photos.empty());
    EXPECT_TRUE(journal->skipped.empty());
    ASSERT_EQ(journal->entries.size(), 2U);
    // The file's change time, 2030, is later than both entries, so it becomes the updated_at of
    // both.
    const std::string updated = instant_text(sys_days{2030y / 1 / 1});
    // The id is derived from the row's local date and 24-hour time plus a counter: 8:05 PM on
    // March 2 gives "2024-03-02T20:05#1". Entries keep the order of the rows, here newest first.
    EXPECT_EQ(journal->entries[0],
              (DiaryEntry{.id = derived_entry_id(JournalFormat::Daylio, "2024-03-02T20:05#1"),
                          .title = "Fun",
                          .content = "Great\nday",
                          .mood = "🤩",
                          .weather = "",
                          .tags = "friends, good meal",
                          .date = "2024-03-02",
                          .created_at = local_instant(2024y / 3 / 2, 20h + 5min),
                          .updated_at = updated}));
    EXPECT_EQ(journal->entries[1],
              (DiaryEntry{.id = derived_entry_id(JournalFormat::Daylio, "2024-03-01T07:30#1"),
                          .title = "",
                          .content = "",
                          .mood = "😰",
                          .weather = "",
                          .tags = "",
                          .date = "2024-03-01",
                          .created_at = local_instant(2024y / 3 / 1, 7h + 30min),
                          .updated_at = updated}));
}

TEST(DaylioReader, ReadsTheOlderExportWithTheMonthByName) {
    // Day and month are accepted in either order, with a space or a hyphen between them, the month
    // in full or shortened, in any case and with a trailing dot. So year "2023" with "23-Jan"
    // gives 2023-01-23, and " 2019 " counts as 2019 once its spaces are gone. 29 February is a
    // valid day because 2020 is a leap year.
    struct Case {
        const char* year;
        const char* date;
        year_month_day expected;
    };
    // clang-format off
    const Case cases[] = {
        {"2018", "18 May",      2018y / 5 / 18},
        {"2024", "March 1",     2024y / 3 / 1},
        {"2024", "Mar 1",       2024y / 3 / 1},
        {"2023", "23-Jan",      2023y / 1 / 23},
        {"2023", "January 23",  2023y / 1 / 23},
        {"2021", "5 Sept",      2021y / 9 / 5},
        {"2021", "sep. 05",     2021y / 9 / 5},
        {"2020", "29 February", 2020y / 2 / 29},
        {" 2019 ", "DECEMBER 31", 2019y / 12 / 31},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const auto journal = read_text(std::string(old_header) + c.year + ",\"" + c.date +
                                       "\",Friday,11:54 pm,good,\"clean | cook\",\"Went out\"\n");
        ASSERT_TRUE(journal) << journal.error();
        ASSERT_EQ(journal->entries.size(), 1U);
        const DiaryEntry& entry = journal->entries.front();
        EXPECT_EQ(entry.date, date_text(c.expected));
        EXPECT_EQ(entry.created_at, local_instant(c.expected, 23h + 54min));
        // This header has no note_title column, which leaves the title empty and is no error.
        EXPECT_EQ(entry.title, "");
        EXPECT_EQ(entry.content, "Went out");
        EXPECT_EQ(entry.tags, "clean, cook");
    }
}

TEST(DaylioReader, ReadsTheOddCornersOfARow) {
    struct Case {
        const char* what;
        // The four fields after the time: mood, activities, note_title and note. The loop puts the
        // same date and 20:30 in front of them, which is why the expected time is the same in each
        // case.
        std::string row;
        std::string title;
        // Markup in a note turns into Markdown: <b> becomes **, list items become "- " lines and
        // <br> a line break. In a title the tags are dropped instead, &amp; is decoded and the
        // outer spaces go, so " <b>Big</b>&amp;small " becomes "Big&small".
        std::string content;
        std::string mood;
        // Activities are split at "|" and trimmed; empty parts and repeats drop out and the first
        // appearance sets the order. The slash in "movies / tv" is no separator.
        std::string tags;
        minutes time;
    };
    // clang-format off
    const Case cases[] = {
        {"quotes, commas and breaks in the note",
         "good,,\"Say \"\"hi\"\"\",\"a, b\nc \"\"d\"\"\"",
         "Say \"hi\"", "a, b\nc \"d\"", "😊", "", 20h + 30min},
        {"bold, a list and a break",
         "meh,,,\"<b>Plan</b><ul><li>one</li><li>two</li></ul>done<br>end\"",
         "", "**Plan**\n- one\n- two\n\ndone\nend", "😐", "", 20h + 30min},
        {"a title with its marks dropped",
         "bad,,\" <b>Big</b>&amp;small \",",
         "Big&small", "", "😢", "", 20h + 30min},
        {"activities with spaces",
         "good,\" movies / tv |  bad sleep |  | work | movies / tv\",,",
         "", "", "😊", "movies / tv, bad sleep, work", 20h + 30min},
        {"a mood in capitals and spaces",
         "  AWFUL ,,,",
         "", "", "😰", "", 20h + 30min},
        {"no mood",
         ",,,",
         "", "", "🙂", "", 20h + 30min},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The default mood is an emoji that none of the five known moods map to, so a fallback
        // can't be mistaken for a match.
        const auto journal =
            read_text(std::string(header) + "2024-03-01,March 1,Friday,20:30," + c.row + "\n",
                      JournalContext{.default_mood = "🙂"});
        ASSERT_TRUE(journal) << journal.error();
        ASSERT_EQ(journal->entries.size(), 1U);
        const DiaryEntry& entry = journal->entries.front();
        EXPECT_EQ(entry.title, c.title);
        EXPECT_EQ(entry.content, c.content);
        EXPECT_EQ(entry.mood, c.mood);
        EXPECT_EQ(entry.tags, c.tags);
        EXPECT_EQ(entry.created_at, local_instant(2024y / 3 / 1, c.time));
        // An empty mood takes the default silently; a mood word the reader doesn't know is
        // reported, as a later test shows.
        EXPECT_TRUE(journal->skipped.empty());
    }
}

TEST(DaylioReader, ReadsTimesAsPhonesWriteThem) {
    // On the 12-hour clock twelve counts as zero and PM adds twelve: 12:05 AM is 0:05, 12:00 PM is
    // 12:00. The marker may follow a narrow no-break space (U+202F), a no-break space (U+00A0) or
    // no space, and may be written with dots. An empty time stands for midnight.
    struct Case {
        const char* time;
        minutes local;
    };
    // clang-format off
    const Case cases[] = {
        {"12:05 AM",             0h + 5min},
        {"11:59 pm",             23h + 59min},
        {"12:00 PM",             12h},
        {"8:30\u202FPM",         20h + 30min},
        {"8:30\u00A0p.m.",       20h + 30min},
        {"8:30am",               8h + 30min},
        {"23:15",                23h + 15min},
        {"",                     0min},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const auto journal = read_text(std::string(header) + "2024-12-31,December 31,Tuesday," +
                                       c.time + ",good,,,\n");
        ASSERT_TRUE(journal) << journal.error();
        // at() throws when there is no entry, where indexing would be undefined.
        const DiaryEntry& entry = journal->entries.at(0);
        // Near midnight the entry stays on the day it was written.
        EXPECT_EQ(entry.date, "2024-12-31");
        EXPECT_EQ(entry.created_at, local_instant(2024y / 12 / 31, c.local));
    }
}

TEST(DaylioReader, AMarkAndCarriageReturnsReadTheSameEntries) {
    // The second row has a line break inside its quoted note, so the rewriting below changes that
    // break as well as the row ends.
    const std::string rows =
        "2024-03-01,March 1,Friday,20:30,good,a | b,T,\"one<br>two\"\n"
        "2024-02-29,February 29,Thursday,9:00 AM,meh,,,\"x\ny\"\n";
    const auto plain = read_text(std::string(header) + rows);
    std::string crlf;
    // The three leading bytes are the UTF-8 byte order mark. If it were kept as text, the first
    // column name would no longer match.
    for (const char c : "\xEF\xBB\xBF" + std::string(header) + rows) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const auto marked = read_text(crlf);
    ASSERT_TRUE(plain) << plain.error();
    ASSERT_TRUE(marked) << marked.error();
    // Whole entries are compared, updated_at included; that works because both calls use the same
    // default change time.
    EXPECT_EQ(plain->entries, marked->entries);
    // The CRLF inside the quoted note comes out as a single \n.
    EXPECT_EQ(marked->entries.at(1).content, "x\ny");
}

TEST(DaylioReader, ARenamedMoodIsTheDefaultOneReportedOnce) {
    // "Sleepy " and "sleepy" count as one mood once trimmed and compared without case. The report
    // uses the spelling met first, trimmed, and lists the moods in the order they appear.
    const auto journal = read_text(std::string(header) +
                                       "2024-03-03,March 3,Sunday,20:30,Sleepy ,,,\n"
                                       "2024-03-02,March 2,Saturday,20:30,sleepy,,,\n"
                                       "2024-03-01,March 1,Friday,20:30,happy,,,\n",
                                   JournalContext{.default_mood = "🙂"});
    ASSERT_TRUE(journal) << journal.error();
    for (const DiaryEntry& entry : journal->entries) {
        EXPECT_EQ(entry.mood, "🙂");
    }
    EXPECT_EQ(
        journal->skipped,
        (std::vector<Skipped>{{.what = "心情“Sleepy”", .why = "不是默认的五种心情之一，记为 🙂"},
                              {.what = "心情“happy”", .why = "不是默认的五种心情之一，记为 🙂"}}));
}

TEST(DaylioReader, AnEntryKeepsItsIdWhenTheExportIsMadeAgain) {
    // Two rows share the minute 20:30 and the third is a minute later, so the counters run #1, #2
    // and then start at #1 again for 20:31.
    const std::string first = std::string(header) +
                              "2024-03-01,March 1,Friday,20:30,good,,,first\n"
                              "2024-03-01,March 1,Friday,20:30,good,,,second\n"
                              "2024-03-01,March 1,Friday,20:31,good,,,third\n";
    const auto before = read_text(first, {}, sys_days{2030y / 1 / 1});
    // Later, with one note changed: the same rows have the same ids and a later update.
    std::string changed = first;
    // Only the note changes. The row order must stay, because the counter that tells rows of one
    // minute apart follows it.
    changed.replace(changed.find("second"), 6, "edited");
    const auto after = read_text(changed, {}, sys_days{2030y / 1 / 2});
    ASSERT_TRUE(before) << before.error();
    ASSERT_TRUE(after) << after.error();
    // Guards the indexing below.
    ASSERT_EQ(before->entries.size(), 3U);
    EXPECT_EQ(before->entries[0].id, derived_entry_id(JournalFormat::Daylio, "2024-03-01T20:30#1"));
    EXPECT_EQ(before->entries[1].id, derived_entry_id(JournalFormat::Daylio, "2024-03-01T20:30#2"));
    EXPECT_EQ(before->entries[2].id, derived_entry_id(JournalFormat::Daylio, "2024-03-01T20:31#1"));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(after->entries[i].id, before->entries[i].id);
        // Both are texts of one fixed layout, so comparing them as strings orders them by time.
        EXPECT_GT(after->entries[i].updated_at, before->entries[i].updated_at);
    }
    EXPECT_EQ(after->entries[1].content, "edited");

    // An export last changed before an entry was written updates it no earlier than that.
    const auto old_file = read_text(first, {}, sys_days{2000y / 1 / 1});
    ASSERT_TRUE(old_file) << old_file.error();
    // The file dates from 2000 and the entry from 2024, so the creation time is used for both
    // fields.
    EXPECT_EQ(old_file->entries[0].updated_at, old_file->entries[0].created_at);
}

TEST(DaylioReader, FindsColumnsByNameAndReportsTheOnesItLeavesOut) {
    const auto journal = read_text(
        "Note,MOOD,scales,time,activities,note_title,weekday,date,full_date\n"
        "hello,rad,Stress 3/5,20:30,walk,Hi,Friday,March 1,2024-03-01,\n"
        "bye,good,,21:00,,,Friday,March 1,2024-03-01,extra\n");
    ASSERT_TRUE(journal) << journal.error();
    ASSERT_EQ(journal->entries.size(), 2U);
    EXPECT_EQ(journal->entries[0].content, "hello");
    EXPECT_EQ(journal->entries[0].mood, "🤩");
    EXPECT_EQ(journal->entries[0].title, "Hi");
    EXPECT_EQ(journal->entries[0].tags, "walk");
    EXPECT_EQ(journal->skipped,
              (std::vector<Skipped>{
                  {.what = "列“scales”", .why = "这一列不是日记的内容，未导入"},
                  {.what = "daylio.csv 第 3 行: 多出的字段", .why = "表头没有这些列，未导入"}}));
}

TEST(DaylioReader, RefusesWhatItCannotReadNamingTheLine) {
    const std::string row = "2024-03-01,March 1,Friday,20:30,good,,,\n";
    struct Case {
        const char* what;
        std::string text;
        std::string reason;
    };
    // The two accepted headers, which the reader appends to its complaints about an empty file or
    // missing columns.
    const std::string shapes =
        "表头应为 full_date,date,weekday,time,mood,activities,note_title,note，"
        "或旧版的 year,date,weekday,time,mood,activities,note";
    // clang-format off
    const Case cases[] = {
        {"an empty file",        "",                                   "daylio.csv 是空的；" + shapes},
        {"only a mark",          "\xEF\xBB\xBF",                       "daylio.csv 是空的；" + shapes},
        {"another table",        "Date,Payee,Outflow\n1,2,3\n",
                                 "daylio.csv 第 1 行: 缺少 full_date 或 year, time, mood, activities, note 列；" + shapes},
        {"a year without dates", "year,weekday,time,mood,activities,note\n",
                                 "daylio.csv 第 1 行: 缺少 date 列；" + shapes},
        {"too few fields",       std::string(header) + row + "2024-03-01,March 1,Friday\n",
                                 "daylio.csv 第 3 行: 只有 3 个字段，表头有 8 个"},
        {"an impossible date",   std::string(header) + "2024-02-30,x,x,20:30,good,,,\n",
                                 "daylio.csv 第 2 行: 无法读取日期“2024-02-30”"},
        {"a month of no name",   std::string(old_header) + "2024,Smarch 1,x,20:30,good,,\n",
                                 "daylio.csv 第 2 行: 无法读取日期“Smarch 1”"},
        {"no year",              std::string(old_header) + ",March 1,x,20:30,good,,\n",
                                 "daylio.csv 第 2 行: 无法读取日期“March 1”"},
        {"a time past the day",  std::string(header) + "2024-03-01,x,x,25:00,good,,,\n",
                                 "daylio.csv 第 2 行: 无法读取时间“25:00”"},
        {"after a long note",    std::string(header) + "2024-03-01,x,x,20:30,good,,,\"a\nb\nc\"\n"
                                 "2024-03-01,x,x,noon,good,,,\n",
                                 "daylio.csv 第 5 行: 无法读取时间“noon”"},
        {"an unclosed quote",    std::string(header) + row + "2024-03-01,x,x,20:30,good,,,\"oops\n",
                                 "daylio.csv 第 3 行: 引号没有闭合"},
        {"bytes that are no text", std::string(header) + row + "2024-03-01,x,x,20:30,good,,,\xFF\n",
                                 "daylio.csv 第 3 行: 不是有效的 UTF-8 文本"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto journal = read_text(c.text);
        ASSERT_FALSE(journal);
        EXPECT_EQ(journal.error(), c.reason);
    }
}

TEST(DaylioReader, AHundredMegabyteNoteIsRefusedWithoutReadingItAsAField) {
    const TempDir dir;
    const fs::path path = dir.path() / "daylio.csv";
    // Ends inside an opened quote, so everything up to the closing quote written below belongs to
    // one field.
    const std::string start = std::string(header) + "2024-03-01,x,x,20:30,good,,,\"";
    {
        // The note's bytes are a hole in the file, so writing the test costs nothing.
        std::ofstream out(path, std::ios::binary);
        // The stream lives in its own block so that it is flushed and closed before the file is
        // read.
        out << start;
        // Seeking past the end and writing there leaves a gap that reads as zero bytes; file
        // systems with sparse files store no data for it.
        out.seekp(100 * 1024 * 1024);
        out << "\"\n";
    }
    const auto start_time = steady_clock::now();
    const auto journal = read_path(path);
    ASSERT_FALSE(journal);
    EXPECT_EQ(journal.error(), "daylio.csv 第 2 行: 字段超过 16 MB");
    // A generous bound: it fails if the refusal takes far longer than reading up to the limit
    // should.
    EXPECT_LT(steady_clock::now() - start_time, seconds(5));
}

TEST(DaylioReader, TakesTheFirstTableOfAFolder) {
    const TempDir dir;
    // The extension matches in either case. By name b.CSV comes before c.csv, so it is the one
    // read, and the other is reported with the chosen file's name.
    write_bytes(dir.path() / "b.CSV", std::string(header) + "2024-03-01,x,x,20:30,good,,,b\n");
    write_bytes(dir.path() / "c.csv", std::string(header) + "2024-03-01,x,x,20:30,good,,,c\n");
    write_bytes(dir.path() / "a.txt", "not a table");
    const auto journal = read_path(dir.path());
    ASSERT_TRUE(journal) << journal.error();
    ASSERT_EQ(journal->entries.size(), 1U);
    EXPECT_EQ(journal->entries[0].content, "b");
    // The text file isn't listed: files that are no CSV are passed over without a report.
    EXPECT_EQ(journal->skipped,
              (std::vector<Skipped>{{.what = "c.csv", .why = "只导入一个 CSV 文件（b.CSV）"}}));

    // With no CSV at all the result is an error that names the folder, not an empty journal.
    const TempDir none;
    write_bytes(none.path() / "a.txt", "not a table");
    const auto nothing = read_path(none.path());
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error(), none.path().string() + " 中没有 CSV 文件");
}

}  // namespace
}  // namespace quillnest
