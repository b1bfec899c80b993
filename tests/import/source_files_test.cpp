// The ground every reader stands on: a journal's files under names that cannot leave it, the ids
// an import makes, and local times read in the zone they were written in.
#include "import/source_files.hpp"

#include "import/journal_entries.hpp"
#include "import/journal_time.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillnest {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

std::vector<std::string> names_of(const SourceFiles& files) {
    std::vector<std::string> names;
    for (const auto& file : files.files()) {
        names.push_back(file.name);
    }
    return names;
}

TEST(SourceFiles, AFolderListsItsFilesByRelativeNameWithoutFollowingLinks) {
    const TempDir dir;
    fs::create_directories(dir.path() / "2024" / "03");
    write_bytes(dir.path() / "2024" / "03" / "a.md", "# A");
    write_bytes(dir.path() / "b.txt", "b");
    const TempDir outside;
    write_bytes(outside.path() / "secret.md", "secret");
    fs::create_symlink(outside.path(), dir.path() / "elsewhere");
    fs::create_symlink(outside.path() / "secret.md", dir.path() / "link.md");

    auto files = SourceFiles::open(dir.path());
    ASSERT_TRUE(files) << files.error();
    EXPECT_EQ(names_of(*files), (std::vector<std::string>{"2024/03/a.md", "b.txt"}));
    EXPECT_EQ(*files->read("2024/03/a.md", 100), "# A");
    EXPECT_FALSE(files->read("2024/03/a.md", 2));
    EXPECT_FALSE(files->read("../b.txt", 100));
    EXPECT_FALSE(files->read("elsewhere/secret.md", 100));
}

TEST(SourceFiles, AnArchiveListsOnlyNamesThatStayInside) {
    const TempDir dir;
    const fs::path zip = dir.path() / "journal.zip";
    // Names no archive of a journal holds, written by the system's own zip tool.
    write_bytes(dir.path() / "ok.json", "{}");
    ASSERT_EQ(std::system(("cd " + dir.path().string() + " && zip -q journal.zip ok.json").c_str()),
              0);
    auto files = SourceFiles::open(zip);
    ASSERT_TRUE(files) << files.error();
    EXPECT_TRUE(files->is_archive());
    EXPECT_EQ(names_of(*files), (std::vector<std::string>{"ok.json"}));
    EXPECT_EQ(*files->read("ok.json", 10), "{}");
}

TEST(SourceFiles, RelativeLinksResolveInsideTheJournalOrNotAtAll) {
    struct Case {
        std::string folder;
        std::string link;
        std::optional<std::string> resolved;
    };
    const std::vector<Case> cases = {
        {"2024/03", "../../media/a.jpg", "media/a.jpg"},
        {"", "./img/b.png", "img/b.png"},
        {"notes", "../../etc/passwd", std::nullopt},
        {"", "/etc/passwd", std::nullopt},
        {"", "https://example.invalid/x.png", std::nullopt},
        {"", "", std::nullopt},
        {"a", "..", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolve_relative(c.folder, c.link), c.resolved) << c.folder << " + " << c.link;
    }
}

TEST(JournalEntries, IdsComeFromTheIdentityAndLookLikeTheDiarysOwn) {
    const std::string id = derived_entry_id(JournalFormat::DayOne, "ABC");
    EXPECT_EQ(id, derived_entry_id(JournalFormat::DayOne, "ABC"));
    EXPECT_NE(id, derived_entry_id(JournalFormat::Jrnl, "ABC"));
    EXPECT_NE(id, derived_photo_id("ABC"));
    ASSERT_EQ(id.size(), 36U);
    EXPECT_EQ(id[14], '4');
}

TEST(JournalEntries, TagsAreTrimmedOnceEachWithTheirCommasKept) {
    EXPECT_EQ(tag_text({" 工作 ", "生活", "工作", "", "a,b", "带 空格"}),
              "工作, 生活, a，b, 带 空格");
}

TEST(JournalEntries, ARepeatedEntryKeepsItsLastChangeAndIsReported) {
    Journal journal;
    auto entry = [](std::string id, std::string title, std::string updated) {
        DiaryEntry made;
        made.id = std::move(id);
        made.title = std::move(title);
        made.date = "2024-01-01";
        made.created_at = "2024-01-01T00:00:00+00:00";
        made.updated_at = std::move(updated);
        return made;
    };
    journal.entries = {entry("x", "old", "2024-01-02T00:00:00+00:00"),
                       entry("y", "other", "2024-01-01T00:00:00+00:00"),
                       entry("x", "new", "2024-01-03T00:00:00+00:00")};
    journal.photos = {{.id = "p", .name = "a.jpg"}, {.id = "p", .name = "a.jpg"}};
    Journal untouched = journal;
    untouched.entries.pop_back();
    EXPECT_EQ(settle_journal(untouched), true);
    // An entry dropped, or changed as its update is set back to its creation: not as added.
    Journal backwards = untouched;
    backwards.entries[1].updated_at = "2023-12-31T00:00:00+00:00";
    EXPECT_EQ(settle_journal(backwards), false);
    EXPECT_EQ(backwards.entries[1].updated_at, backwards.entries[1].created_at);
    ASSERT_EQ(settle_journal(journal), false);
    ASSERT_EQ(journal.entries.size(), 2U);
    EXPECT_EQ(journal.entries[0].title, "other");
    EXPECT_EQ(journal.entries[1].title, "new");
    ASSERT_EQ(journal.skipped.size(), 1U);
    EXPECT_EQ(journal.skipped[0].what, "条目 2024-01-01“old”");
    EXPECT_EQ(journal.photos.size(), 1U);
}

TEST(JournalEntries, DatesAndInstantsOutsideTheYearsAnImportTakesAreRefused) {
    struct Case {
        std::string date;
        std::string instant;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"1700-01-01", "1700-01-01T00:00:00+00:00", true},
        {"2200-12-31", "2200-12-31T23:59:59+00:00", true},
        {"1699-12-31", "1700-01-01T00:00:00+00:00", false},
        {"2024-03-01", "1012-03-01T00:00:00+00:00", false},
        {"2024-03-01", "2300-03-01T00:00:00+00:00", false},
        {"10000-01-01", "2024-03-01T00:00:00+00:00", false},
        {"2023-02-29", "2023-02-28T00:00:00+00:00", false},
    };
    for (const Case& c : cases) {
        Journal journal;
        DiaryEntry entry;
        entry.id = "x";
        entry.date = c.date;
        entry.created_at = c.instant;
        entry.updated_at = c.instant;
        journal.entries = {entry};
        EXPECT_EQ(settle_journal(journal).has_value(), c.taken) << c.date << " " << c.instant;
    }
}

TEST(JournalEntries, TextThatIsNotUtf8IsRefusedWithItsLine) {
    EXPECT_TRUE(check_text("a\nb\n", "x.txt"));
    const auto bad = check_text("a\nb\n\xff\n", "x.txt");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "x.txt 第 3 行: 不是有效的 UTF-8 文本");
    // Characters of several bytes before it do not move the line.
    const auto after_chinese = check_text("第一行\n\xb0\xa1 GBK 的字", "x.txt");
    ASSERT_FALSE(after_chinese);
    EXPECT_EQ(after_chinese.error(), "x.txt 第 2 行: 不是有效的 UTF-8 文本");
}

TEST(JournalTime, LocalTimesReadInTheirZoneAcrossMidnightAndClockChanges) {
    using namespace std::chrono;
    const auto shanghai = TimeZone::named("Asia/Shanghai");
    ASSERT_TRUE(shanghai);
    // 20:30 UTC is the next morning in Shanghai.
    const sys_seconds evening = sys_days{2024y / 3 / 1} + 20h + 30min;
    EXPECT_EQ(local_date_text(shanghai->to_local(evening)), "2024-03-02");
    EXPECT_EQ(shanghai->to_instant(shanghai->to_local(evening)), evening);
    const auto new_york = TimeZone::named("America/New_York");
    ASSERT_TRUE(new_york);
    // 02:30 on 10 March 2024 never happened there; it is read as 03:30 EDT.
    const local_seconds skipped{local_days{2024y / 3 / 10}.time_since_epoch() + 2h + 30min};
    EXPECT_EQ(instant_text(new_york->to_instant(skipped)), "2024-03-10T07:30:00+00:00");
    // Far from today, past the reach of a count of nanoseconds.
    EXPECT_EQ(instant_text(sys_days{1012y / 3 / 1} + 20h + 30min + 5s),
              "1012-03-01T20:30:05+00:00");
    EXPECT_EQ(instant_text(sys_days{9999y / 12 / 31} + 23h + 59min + 59s),
              "9999-12-31T23:59:59+00:00");
    EXPECT_FALSE(TimeZone::named("Mars/Olympus_Mons"));
    EXPECT_FALSE(TimeZone::named("../../etc/passwd"));
}

TEST(JournalTime, DatesAndTimesOfDayInTheFormsJournalsWrite) {
    using namespace std::chrono;
    EXPECT_EQ(parse_date("2024-02-29"), 2024y / 2 / 29);
    EXPECT_EQ(parse_date("2024/02/29"), 2024y / 2 / 29);
    EXPECT_FALSE(parse_date("2023-02-29"));
    EXPECT_FALSE(parse_date("0000-01-01"));
    EXPECT_FALSE(parse_date("2024-1-1"));
    EXPECT_EQ(parse_time_of_day("07:05"), 7h + 5min);
    EXPECT_EQ(parse_time_of_day("7:05 PM"), 19h + 5min);
    EXPECT_EQ(parse_time_of_day("12:00 AM"), 0h);
    EXPECT_EQ(parse_time_of_day("23:59:58"), 23h + 59min + 58s);
    EXPECT_FALSE(parse_time_of_day("24:00"));
    EXPECT_FALSE(parse_time_of_day("13:00 PM"));
    EXPECT_EQ(parse_instant("2024-03-01T08:15:30Z"), sys_days{2024y / 3 / 1} + 8h + 15min + 30s);
}

TEST(JournalTime, InstantsAreReadToTheSecondAndRefusedPastTheClocksYears) {
    using namespace std::chrono;
    struct Case {
        const char* written;
        std::optional<sys_seconds> instant;
        const char* stored;
    };
    // clang-format off
    const Case cases[] = {
        {"2024-03-01T08:15:30.999+08:00", sys_days{2024y / 3 / 1} + 15min + 30s, "2024-03-01T00:15:30+00:00"},
        {"2024-03-01t08:15:30z",          sys_days{2024y / 3 / 1} + 8h + 15min + 30s, "2024-03-01T08:15:30+00:00"},
        {"2200-12-31T23:59:59Z",          sys_days{2200y / 12 / 31} + 23h + 59min + 59s, "2200-12-31T23:59:59+00:00"},
        // Past the years the clock's nanoseconds reach, either way: refused, never wrapped into
        // another century.
        {"9999-12-31T23:59:59Z",          std::nullopt, nullptr},
        {"0001-01-01T00:00:00-05:30",     std::nullopt, nullptr},
        {"1600-02-29T12:00:00Z",          std::nullopt, nullptr},
        {"10000-01-01T00:00:00Z",         std::nullopt, nullptr},
        {"2024-02-30T00:00:00Z",          std::nullopt, nullptr},
        {"2024-03-01T08:15:30",           std::nullopt, nullptr},
        {"2024-03-01T08:15:30.Z",         std::nullopt, nullptr},
        {"2024-03-01T08:15:30+0800",      std::nullopt, nullptr},
        {"2024-03-01T24:00:00Z",          std::nullopt, nullptr},
        {"2024-03-01T08:15:30Z ",         std::nullopt, nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const auto instant = parse_instant(c.written);
        EXPECT_EQ(instant, c.instant);
        if (instant && c.stored != nullptr) {
            EXPECT_EQ(instant_text(*instant), c.stored);
        }
    }
}

}  // namespace
}  // namespace quillnest
