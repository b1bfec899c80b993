// The ZIP writer and reader: what is written reads back, here and in the system's own tools;
// archives those tools make read here; and damaged or hostile archives come back as a reason,
// never as a crash, wrong bytes or a runaway unpacking.
#include "archive/zip_reader.hpp"
#include "archive/zip_writer.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace quillnest {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The read limit for tests in which the limit itself is not the point; the samples read under it
// are smaller.
constexpr std::size_t megabyte = std::size_t{1} << 20U;
// Fixed, so that archives can be compared byte for byte. The seconds are odd on purpose of the
// format's two-second steps: 27 is stored as 13 steps and reads back as 26.
constexpr std::chrono::system_clock::time_point written_at =
    std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + 15h + 9min + 27s;

// Where fields sit in the records the tests bend.
constexpr std::size_t local_flags = 6;
// All these offsets count from the first byte of the record's signature, and the numbers found
// there are little-endian.
constexpr std::size_t local_method = 8;
constexpr std::size_t local_time = 10;
constexpr std::size_t local_date = 12;
// The local header's fixed part is 30 bytes long. The name starts here and the data follows it,
// after any extra field.
constexpr std::size_t local_name = 30;
constexpr std::size_t central_flags = 8;
constexpr std::size_t central_method = 10;
constexpr std::size_t central_time = 12;
constexpr std::size_t central_date = 14;
constexpr std::size_t central_crc = 16;
// Sizes and offsets have 32 bits. The value 0xFFFFFFFF is reserved to say that the real number is
// in a ZIP64 record, which the damage table uses.
constexpr std::size_t central_packed_size = 20;
constexpr std::size_t central_size = 24;
constexpr std::size_t central_name_size = 28;
// Where the entry's local header starts, counted from the start of the archive.
constexpr std::size_t central_local_offset = 42;
// The fixed part of a directory record. Its name follows, so the next record starts 46 bytes plus
// the name's length further on when there is no extra field or comment.
constexpr std::size_t central_header_size = 46;
// The length of the end record without its comment. In archives made here it is therefore the last
// 22 bytes.
constexpr std::size_t end_record_size = 22;
constexpr std::size_t end_disk = 4;
// The number of entries on this disk, followed by the number in the whole archive. An archive in
// one piece has the same value in both, so a test that changes the count sets both.
constexpr std::size_t end_count_here = 8;
constexpr std::size_t end_count = 10;
constexpr std::size_t end_directory_offset = 16;
constexpr std::size_t end_comment_size = 20;

struct Sample {
    std::string name;
    std::string bytes;
    ZipMethod method;
};

// Reads the low byte first: 0x34 0x12 gives 0x1234. The casts to unsigned char keep a byte of 0x80
// or more from being sign-extended, and `at` throws instead of reading past the end.
std::uint16_t get16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes.at(at)) |
                                      (static_cast<unsigned char>(bytes.at(at + 1)) << 8U));
}

std::uint32_t get32(const std::string& bytes, std::size_t at) {
    // The upper half is widened before the shift, so its top bit does not land in the sign bit of
    // an int.
    return get16(bytes, at) | (static_cast<std::uint32_t>(get16(bytes, at + 2)) << 16U);
}

// Writes the low byte first and keeps only the lower 16 bits of `value`. The string must already
// reach past `at + 1`, as nothing is appended.
void set16(std::string& bytes, std::size_t at, std::uint32_t value) {
    bytes.at(at) = static_cast<char>(value & 0xFFU);
    bytes.at(at + 1) = static_cast<char>((value >> 8U) & 0xFFU);
}

void set32(std::string& bytes, std::size_t at, std::uint32_t value) {
    set16(bytes, at, value & 0xFFFFU);
    set16(bytes, at + 2, value >> 16U);
}

std::uint32_t crc_of(const std::string& bytes) {
    // `crc32_z` takes a size_t length, unlike `crc32`, so the length is not narrowed. Zero is the
    // starting value of a new checksum.
    return static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// 14,590 bytes of nearly identical lines, which deflate packs far below a quarter of their size.
std::string diary_text() {
    std::string text;
    for (int line = 0; line < 300; ++line) {
        text += "Day " + std::to_string(line) + ": walked by the river, wrote three pages.\n";
    }
    return text;
}

// 1024 bytes holding each value from 0 to 255 four times, so null bytes, line ends and bytes above
// 127 all have to survive.
std::string every_byte() {
    std::string bytes;
    for (int round = 0; round < 4; ++round) {
        for (int value = 0; value < 256; ++value) {
            bytes.push_back(static_cast<char>(value));
        }
    }
    return bytes;
}

// Covers both methods, an empty entry under each, a name with non-ASCII characters and a space,
// and binary content. The tests rely on these names, so a change here has to be followed there.
std::vector<Sample> samples() {
    return {
        {"readme.txt", "hello, archive", ZipMethod::Stored},
        {"notes.txt", diary_text(), ZipMethod::Deflated},
        {"日记/2026-03-14 晴.md", "今天去了公园，天气很好。\n" + diary_text(), ZipMethod::Deflated},
        {"empty-stored.txt", "", ZipMethod::Stored},
        {"empty-deflated.txt", "", ZipMethod::Deflated},
        {"bytes.bin", every_byte(), ZipMethod::Deflated}};
}

std::string build(const std::vector<Sample>& entries) {
    ZipWriter writer(written_at);
    for (const Sample& entry : entries) {
        const auto added = writer.add(entry.name, entry.bytes, entry.method);
        if (!added) {
            // Recorded without stopping, since ASSERT cannot be used in a function returning a
            // value. The archive then lacks this entry, and the caller's own checks are likely to
            // fail as well.
            ADD_FAILURE() << entry.name << ": " << added.error();
        }
    }
    return writer.finish();
}

// The reason a call gave, or a marker when it gave none, so that a wrongly accepted call fails the
// check without its result being printed or misread.
template <typename T>
std::string reason(const std::expected<T, std::string>& result) {
    return result.has_value() ? "(no reason: it was accepted)" : result.error();
}

// The first reason opening and then reading every entry gives, or "" when all of it reads.
std::string first_error(const std::string& archive) {
    const auto reader = ZipReader::open(archive);
    if (!reader) {
        return reader.error();
    }
    for (const ZipEntry& entry : reader->entries()) {
        // An entry above a megabyte would be reported as too large here, so archives passed to
        // this function keep their entries below that.
        const auto bytes = reader->read(entry, megabyte);
        if (!bytes) {
            return bytes.error();
        }
    }
    return "";
}

void write_file(const fs::path& file, const std::string& bytes) {
    // Binary mode and a plain write keep the bytes as they are, null bytes included.
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string read_whole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Stream buffer iterators take every byte, where reading with `>>` would skip white space.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The status stays -1 when the command could not be started or did not exit by itself, so it
// cannot be taken for success.
struct Ran {
    int status = -1;
    std::string output;
};

// Runs a shell command and collects what it printed.
Ran run(const std::string& command) {
    Ran ran;
    // The pipe carries standard output only. Commands whose error messages are wanted too add
    // `2>&1` themselves.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return ran;
    }
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        // Appended by count, not as a C string, because `unzip -p` prints entries that contain
        // null bytes.
        ran.output.append(buffer.data(), got);
    }
    // Called only after the output has been read to its end. It gives a wait status, not an exit
    // code, so the code has to be taken out with the macros.
    const int status = ::pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

std::string quoted(const fs::path& path) {
    // Single quotes keep the shell from splitting or expanding the path. This works as long as the
    // path itself holds no single quote.
    return "'" + path.string() + "'";
}

TEST(Zip, EntriesReadBackAsWritten) {
    const std::vector<Sample> written = samples();
    const std::string archive = build(written);
    const auto reader = ZipReader::open(archive);
    ASSERT_TRUE(reader.has_value()) << reader.error();
    ASSERT_EQ(reader->entries().size(), written.size());

    // Entries are compared by position, so the directory must list them in the order they were
    // added.
    for (std::size_t index = 0; index < written.size(); ++index) {
        const Sample& sample = written[index];
        const ZipEntry& entry = reader->entries()[index];
        SCOPED_TRACE(sample.name);
        EXPECT_EQ(entry.name, sample.name);
        EXPECT_EQ(entry.method, static_cast<std::uint16_t>(sample.method));
        EXPECT_NE(entry.flags & (1U << 11U), 0U) << "names are marked as UTF-8";
        EXPECT_EQ(entry.uncompressed_size, sample.bytes.size());
        EXPECT_EQ(entry.crc32, crc_of(sample.bytes));
        // The addresses are compared: `find` must return the very element of `entries()`, not a
        // copy.
        EXPECT_EQ(reader->find(sample.name), &entry);

        // A limit equal to the size is enough and one byte less is refused. Empty samples skip the
        // second check, because 0 - 1 would wrap round to the largest size_t and allow everything.
        const auto bytes = reader->read(entry, sample.bytes.size());
        ASSERT_TRUE(bytes.has_value()) << bytes.error();
        EXPECT_EQ(*bytes, sample.bytes);
        if (!sample.bytes.empty()) {
            EXPECT_EQ(reason(reader->read(entry, sample.bytes.size() - 1)), "文件过大");
        }
    }
    // Shows that the text was really compressed: it must take less than 3,647 of its 14,590 bytes.
    EXPECT_LT(reader->find("notes.txt")->compressed_size, diary_text().size() / 4);
    EXPECT_EQ(reader->find("missing.txt"), nullptr);
    // "notes" is the beginning of a name that exists, so `find` has to match whole names.
    EXPECT_EQ(reader->find("notes"), nullptr);

    // No clock is read and nothing else varies: the same entries give the same bytes.
    EXPECT_EQ(build(written), archive);
}

// Entries packed apart, by one packer or by several, make the very archive `add` makes, also for
// an entry that zlib takes in several pieces and that does not shrink.
TEST(Zip, EntriesPackedApartMakeTheSameArchive) {
    std::vector<Sample> written = samples();
    // 3,145,745 bytes, a length that is not a multiple of a megabyte, so the last piece is a short
    // one.
    std::string noise(3 * megabyte + 17, '\0');
    std::uint64_t state = 0x9E3779B97F4A7C15U;
    for (char& c : noise) {
        // A linear congruential generator that wraps modulo 2^64. The fixed seed gives the same
        // noise in every run, and the top 8 bits are used because the low bits of such a generator
        // repeat after short periods.
        state = state * 6364136223846793005U + 1442695040888963407U;
        c = static_cast<char>(state >> 56U);
    }
    written.push_back({"noise.bin", noise, ZipMethod::Deflated});
    written.push_back({"noise-stored.bin", noise, ZipMethod::Stored});
    const std::string archive = build(written);
    {
        const auto reader = ZipReader::open(archive);
        ASSERT_TRUE(reader.has_value()) << reader.error();
        const auto unpacked = reader->read(*reader->find("noise.bin"), noise.size());
        ASSERT_TRUE(unpacked.has_value()) << unpacked.error();
        // Compared inside EXPECT_TRUE so that a failure does not print three megabytes of noise.
        EXPECT_TRUE(*unpacked == noise);
    }

    // One packer takes all the samples in turn, so state left over from one entry would change the
    // bytes of the next. `ZipPacker()` below is new for each entry, and both ways must give the
    // same archive.
    ZipPacker shared;
    ZipWriter from_shared(written_at);
    ZipWriter from_each(written_at);
    for (const Sample& sample : written) {
        SCOPED_TRACE(sample.name);
        const auto packed = shared.pack(sample.bytes, sample.method);
        ASSERT_TRUE(packed.has_value()) << packed.error();
        // The size and the checksum describe the unpacked bytes, also for an entry packed with
        // deflate.
        EXPECT_EQ(packed->size, sample.bytes.size());
        EXPECT_EQ(packed->crc, crc_of(sample.bytes));
        ASSERT_TRUE(from_shared.add(sample.name, *packed).has_value());
        const auto alone = ZipPacker().pack(sample.bytes, sample.method);
        ASSERT_TRUE(alone.has_value()) << alone.error();
        ASSERT_TRUE(from_each.add(sample.name, *alone).has_value());
    }
    EXPECT_EQ(from_shared.finish(), archive);
    EXPECT_EQ(from_each.finish(), archive);
}

TEST(Zip, AnArchiveWithNoEntriesOpens) {
    const std::string archive = ZipWriter(written_at).finish();
    // With no entries there are no headers and no directory, only the 22-byte end record.
    EXPECT_EQ(archive.size(), end_record_size);
    const auto reader = ZipReader::open(archive);
    ASSERT_TRUE(reader.has_value()) << reader.error();
    EXPECT_TRUE(reader->entries().empty());
}

TEST(Zip, TheModificationTimeIsKeptInTheFormatsOwnForm) {
    using namespace std::chrono;
    struct Case {
        sys_seconds when;
        std::uint16_t time;
        std::uint16_t date;
    };
    // A date holds the years since 1980 from bit 9 up, the month from bit 5 and the day below, so
    // 1980-01-01 is 0 | 32 | 1 = 33.
    constexpr std::uint16_t first_date = (1 << 5) | 1;
    // A time holds the hour from bit 11, the minute from bit 5 and half the seconds below. 29 is
    // the largest step the clock reaches and stands for second 58.
    constexpr std::uint16_t last_time = (23 << 11) | (59 << 5) | 29;
    // Seven bits are left for the year, so the last one is 1980 + 127 = 2107.
    constexpr std::uint16_t last_date = (127 << 9) | (12 << 5) | 31;
    // In the first case the year is 2026 - 1980 = 46, and the 27 seconds become 27 / 2 = 13 steps.
    const std::array cases{
        // Seconds are kept in two-second steps.
        Case{sys_days{2026y / March / 14} + 15h + 9min + 27s, (15 << 11) | (9 << 5) | 13,
             (46 << 9) | (3 << 5) | 14},
        Case{sys_days{1980y / January / 1}, 0, first_date},
        Case{sys_days{2107y / December / 31} + 23h + 59min + 59s, last_time, last_date},
        // Outside the years the format holds, the nearest moment it can hold.
        Case{sys_days{1979y / December / 31} + 23h + 59min + 59s, 0, first_date},
        Case{sys_days{1960y / June / 1}, 0, first_date},
        Case{sys_days{2108y / January / 1}, last_time, last_date},
    };
    for (const Case& time_case : cases) {
        SCOPED_TRACE(time_case.when.time_since_epoch().count());
        ZipWriter writer(time_case.when);
        ASSERT_TRUE(writer.add("a", "b", ZipMethod::Stored).has_value());
        const std::string archive = writer.finish();
        // The end record tells where the directory starts. The local header needs no such search,
        // since the only entry's header is at offset 0.
        const std::size_t directory =
            get32(archive, archive.size() - end_record_size + end_directory_offset);
        EXPECT_EQ(get16(archive, local_time), time_case.time);
        EXPECT_EQ(get16(archive, local_date), time_case.date);
        // The time is stored in the local header and again in the directory, and the two must
        // agree.
        EXPECT_EQ(get16(archive, directory + central_time), time_case.time);
        EXPECT_EQ(get16(archive, directory + central_date), time_case.date);
    }
}

TEST(Zip, TheSystemUnzipAcceptsWhatIsWritten) {
    if (!fs::exists("/usr/bin/unzip")) {
        GTEST_SKIP() << "/usr/bin/unzip is not installed";
    }
    const testing::TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path file = folder.path() / "ours.zip";
    write_file(file, build(samples()));

    // `-t` unpacks each entry and checks its checksum without writing files, and `-q` leaves
    // little but the errors in the output.
    const Ran tested = run("/usr/bin/unzip -tq " + quoted(file) + " 2>&1");
    EXPECT_EQ(tested.status, 0) << tested.output;
    for (const Sample& sample : samples()) {
        if (sample.name.starts_with("日记")) {
            continue;  // how unzip matches such a name on the command line depends on the locale
        }
        // Error output is not merged in here, or a warning would be mixed with the entry's bytes.
        // The name can go unquoted because the one sample with a space in its name was skipped
        // above.
        const Ran printed = run("/usr/bin/unzip -p " + quoted(file) + " " + sample.name);
        EXPECT_EQ(printed.status, 0) << sample.name;
        EXPECT_EQ(printed.output, sample.bytes) << sample.name;
    }
    const Ran listed = run("/usr/bin/unzip -Z -T " + quoted(file) + " readme.txt");
    // The listing shows second 26, not 27, because of the two-second steps.
    EXPECT_NE(listed.output.find("20260314.150926"), std::string::npos) << listed.output;
    // Names beyond ASCII come out as written, whatever the locale.
    const Ran names = run("LC_ALL=C /usr/bin/unzip -Z1 " + quoted(file));
    for (const Sample& sample : samples()) {
        EXPECT_NE(names.output.find(sample.name + "\n"), std::string::npos) << names.output;
    }
}

TEST(Zip, ArchivesFromTheSystemZipReadBack) {
    if (!fs::exists("/usr/bin/zip")) {
        GTEST_SKIP() << "/usr/bin/zip is not installed";
    }
    const testing::TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path files = folder.path() / "files";
    fs::create_directories(files / "sub");
    // "sub/" is listed because `zip -r` stores an entry of its own for a directory, with no data
    // and a name ending in a slash.
    const std::map<std::string, std::string> contents{{"notes.txt", diary_text()},
                                                      {"photo.bin", every_byte()},
                                                      {"empty.txt", ""},
                                                      {"sub/", ""},
                                                      {"sub/deep.txt", "深处的文件\n"},
                                                      {"日记.txt", "你好\n"}};
    for (const auto& [name, bytes] : contents) {
        // The directory was already created above and cannot be written as a file.
        if (!name.ends_with('/')) {
            write_file(files / name, bytes);
        }
    }
    // `-n .bin` keeps the photo stored, so both methods come from the tool; the tool also adds
    // extra fields of its own to the local headers.
    const Ran zipped = run("cd " + quoted(files) +
                           " && /usr/bin/zip -q -r -n .bin ../made.zip notes.txt photo.bin "
                           "empty.txt sub 日记.txt 2>&1");
    ASSERT_EQ(zipped.status, 0) << zipped.output;

    const std::string archive = read_whole(folder.path() / "made.zip");
    const auto reader = ZipReader::open(archive);
    ASSERT_TRUE(reader.has_value()) << reader.error();
    // With the count equal and each name looked up in the map, the order in which the tool wrote
    // its entries does not matter.
    ASSERT_EQ(reader->entries().size(), contents.size());
    for (const ZipEntry& entry : reader->entries()) {
        SCOPED_TRACE(entry.name);
        ASSERT_TRUE(contents.contains(entry.name));
        const auto bytes = reader->read(entry, megabyte);
        ASSERT_TRUE(bytes.has_value()) << bytes.error();
        EXPECT_EQ(*bytes, contents.at(entry.name));
    }
    // Both methods must really occur in the tool's archive, or the test would read only one of
    // them.
    EXPECT_EQ(reader->find("notes.txt")->method, static_cast<std::uint16_t>(ZipMethod::Deflated));
    EXPECT_EQ(reader->find("photo.bin")->method, static_cast<std::uint16_t>(ZipMethod::Stored));
}

TEST(Zip, TheEndRecordIsFoundBehindAComment) {
    const std::string plain = build(samples());
    // A comment may itself hold the end record's signature; the record whose comment runs to
    // the end of the file is the real one.
    const std::string fake_record = "PK\x05\x06" + std::string(end_record_size - 4, '\0');
    // The sizes are 1, then 32, which leaves 10 bytes after the fake record, and 65,535, the most
    // the 16-bit length field can state.
    for (const std::size_t comment_size : {std::size_t{1}, fake_record.size() + 10, 65'535UL}) {
        SCOPED_TRACE(comment_size);
        std::string archive = plain;
        // The comment's length is the last field of the end record, and `plain` has no comment, so
        // the field is its last two bytes.
        set16(archive, archive.size() - 2, static_cast<std::uint32_t>(comment_size));
        std::string comment(comment_size, 'c');
        if (comment_size > fake_record.size()) {
            // The fake record declares an empty comment but has more bytes behind it, so it does
            // not end where the file ends. A one-byte comment has no room for it.
            comment.replace(0, fake_record.size(), fake_record);
        }
        archive += comment;
        const auto reader = ZipReader::open(archive);
        ASSERT_TRUE(reader.has_value()) << reader.error();
        EXPECT_EQ(reader->entries().size(), samples().size());
        // Finding the wrong end record could still give a plausible count, so every entry is read
        // as well.
        EXPECT_EQ(first_error(archive), "");
    }
}

// An archive of two entries whose records the damage table bends.
struct Target {
    std::string archive;
    // Stays 0, since the first entry's local header opens the archive.
    std::size_t deflated_local = 0;  // "a.txt", deflated
    std::size_t stored_local = 0;    // "b.bin", stored
    std::size_t deflated_central = 0;
    std::size_t stored_central = 0;
    std::size_t end = 0;
};

Target damage_target() {
    Target target;
    target.archive = build({{"a.txt", diary_text(), ZipMethod::Deflated},
                            {"b.bin", "stored bytes 0123456789", ZipMethod::Stored}});
    target.end = target.archive.size() - end_record_size;
    // Taken from the end record; the first directory record belongs to the first entry added.
    target.deflated_central = get32(target.archive, target.end + end_directory_offset);
    // Steps over the first record: its fixed 46 bytes and the 5 of "a.txt". This holds only while
    // the writer adds no extra field or comment to its directory records, and a longer name would
    // need a new number.
    target.stored_central = target.deflated_central + central_header_size + 5;
    target.stored_local = get32(target.archive, target.stored_central + central_local_offset);
    return target;
}

TEST(Zip, DamagedArchivesGiveAReason) {
    using Bend = std::function<void(Target&)>;
    struct Damage {
        const char* what;
        Bend bend;
        // Empty when more than one reason fits the damage.
        std::string reason;
    };
    // Makes a change to be applied later. The pointer to member chooses which record's position to
    // use, and it is looked up in the target that is passed in. XOR with 0x55 alters any byte,
    // whatever its value.
    const auto flip = [](std::size_t Target::* record, std::size_t offset) {
        return [record, offset](Target& target) {
            target.archive.at(target.*record + offset) ^= 0x55;
        };
    };
    const auto put16 = [](std::size_t Target::* record, std::size_t offset, std::uint32_t value) {
        return [=](Target& target) {
            set16(target.archive, target.*record + offset, value);
        };
    };
    const auto put32 = [](std::size_t Target::* record, std::size_t offset, std::uint32_t value) {
        return [=](Target& target) {
            set32(target.archive, target.*record + offset, value);
        };
    };
    // Adjusts the number already stored, so the table can say "one short" without knowing the real
    // size. A negative change works as well, because the result is cut back to 32 bits.
    const auto add32 = [](std::size_t Target::* record, std::size_t offset, std::int64_t change) {
        return [=](Target& target) {
            const std::size_t at = target.*record + offset;
            set32(target.archive, at,
                  static_cast<std::uint32_t>(get32(target.archive, at) + change));
        };
    };
    using T = Target;
    // The stored entry's data starts 30 + 5 bytes into its record, after the fixed header and
    // "b.bin".
    const std::size_t stored_data = local_name + 5;
    // Each row changes as little as it can, so that the named check gives the reason and not an
    // earlier one. The encryption rows, for example, set bit 0 but keep bit 11, the UTF-8 mark
    // that the writer sets.
    const std::vector<Damage> table{
        {"empty input", [](T& target) { target.archive.clear(); }, "不是 ZIP 文件"},
        {"not an archive", [](T& target) { target.archive = std::string(100, 'x'); },
         "不是 ZIP 文件"},
        {"a byte after the end record", [](T& target) { target.archive += '\n'; }, "不是 ZIP 文件"},
        {"comment longer than the file", put16(&T::end, end_comment_size, 1), "不是 ZIP 文件"},
        {"flipped byte in stored data", flip(&T::stored_local, stored_data + 3), "校验失败"},
        {"flipped byte in deflated data", flip(&T::deflated_local, local_name + 5 + 40), ""},
        {"checksum does not match", add32(&T::deflated_central, central_crc, 1), "校验失败"},
        {"declared size one short", add32(&T::deflated_central, central_size, -1),
         "ZIP 文件已损坏"},
        {"declared size one over", add32(&T::deflated_central, central_size, 1), "ZIP 文件已损坏"},
        {"stored sizes disagree", add32(&T::stored_central, central_size, 1), "ZIP 文件已损坏"},
        {"deflated data cut short", add32(&T::deflated_central, central_packed_size, -20),
         "ZIP 文件已损坏"},
        {"stored data runs into the directory",
         [&](T& target) {
             // Both sizes grow by 200, because a stored entry whose two sizes differ is refused
             // for that alone and the overlap would go untested.
             add32(&T::stored_central, central_packed_size, 200)(target);
             add32(&T::stored_central, central_size, 200)(target);
         },
         "ZIP 文件已损坏"},
        {"local header offset past the end",
         put32(&T::deflated_central, central_local_offset, 0x7FFF'FFFF), "ZIP 文件已损坏"},
        {"local header offset points mid-header",
         put32(&T::stored_central, central_local_offset, 1), "ZIP 文件已损坏"},
        {"directory offset past the end", put32(&T::end, end_directory_offset, 0x7FFF'0000),
         "ZIP 文件已损坏"},
        {"directory starts off by one", add32(&T::end, end_directory_offset, 1), "ZIP 文件已损坏"},
        {"more entries declared than listed",
         [](T& target) {
             // Both counts are raised together, so it is the missing third record that is noticed
             // and not two counts that disagree.
             set16(target.archive, target.end + end_count_here, 3);
             set16(target.archive, target.end + end_count, 3);
         },
         "ZIP 文件已损坏"},
        {"name runs past the directory", put16(&T::stored_central, central_name_size, 0xFFFF),
         "ZIP 文件已损坏"},
        {"local name differs", flip(&T::stored_local, local_name), "ZIP 文件已损坏"},
        {"local method differs", put16(&T::stored_local, local_method, 8), "ZIP 文件已损坏"},
        {"local header says encrypted", put16(&T::stored_local, local_flags, 1 | (1U << 11U)),
         "ZIP 文件已损坏"},
        {"method 12",
         [&](T& target) {
             // The method is changed in both headers. Changed in one only, it would be reported as
             // damage, as the "local method differs" row shows.
             put16(&T::deflated_central, central_method, 12)(target);
             put16(&T::deflated_local, local_method, 12)(target);
         },
         "不支持的压缩方式"},
        {"encrypted flag", put16(&T::stored_central, central_flags, 1 | (1U << 11U)),
         "不支持加密的文件"},
        {"64-bit size marker", put32(&T::deflated_central, central_packed_size, 0xFFFF'FFFF),
         "不支持 ZIP64 格式"},
        {"64-bit offset marker", put32(&T::stored_central, central_local_offset, 0xFFFF'FFFF),
         "不支持 ZIP64 格式"},
        {"64-bit entry count marker",
         [](T& target) {
             set16(target.archive, target.end + end_count_here, 0xFFFF);
             set16(target.archive, target.end + end_count, 0xFFFF);
         },
         "不支持 ZIP64 格式"},
        {"split over disks", put16(&T::end, end_disk, 1), "不支持分卷的 ZIP 文件"},
    };

    // Without this check, a fault in the undamaged archive could make rows pass for the wrong
    // reason.
    ASSERT_EQ(first_error(damage_target().archive), "") << "the undamaged archive reads";
    for (const Damage& damage : table) {
        SCOPED_TRACE(damage.what);
        // Built anew for each row, so that no damage carries over to the next.
        Target target = damage_target();
        damage.bend(target);
        const std::string given = first_error(target.archive);
        if (damage.reason.empty()) {
            EXPECT_NE(given, "");
        } else {
            EXPECT_EQ(given, damage.reason);
        }
    }
}

TEST(Zip, NoCutOrFlippedByteCrashesOrReadsWrongBytes) {
    // Kept small because the loops below open the archive several times for each of its bytes.
    const std::vector<Sample> written{{"a.txt", diary_text(), ZipMethod::Deflated},
                                      {"b.bin", "stored bytes 0123456789", ZipMethod::Stored},
                                      {"c.txt", "", ZipMethod::Deflated}};
    std::map<std::string, std::string> contents;
    for (const Sample& sample : written) {
        contents[sample.name] = sample.bytes;
    }
    const std::string archive = build(written);

    // Tries each shorter length twice, as the beginning of the archive and as its end. The whole
    // archive is left out, since that one must read.
    for (std::size_t size = 0; size < archive.size(); ++size) {
        EXPECT_NE(first_error(archive.substr(0, size)), "") << "cut to " << size << " bytes";
        EXPECT_NE(first_error(archive.substr(archive.size() - size)), "")
            << "cut to its last " << size << " bytes";
    }

    // A flipped byte may go unnoticed (in a date, say), but whatever reads must be the bytes
    // that were written under that name.
    for (std::size_t at = 0; at < archive.size(); ++at) {
        // The masks flip the lowest bit, the highest bit and all eight, so each byte is changed
        // slightly and completely.
        for (const unsigned mask : {0x01U, 0x80U, 0xFFU}) {
            std::string bent = archive;
            bent[at] = static_cast<char>(static_cast<unsigned char>(bent[at]) ^ mask);
            const auto reader = ZipReader::open(bent);
            // Refusing the bent archive is a correct outcome, so there is nothing more to check
            // for it.
            if (!reader) {
                continue;
            }
            for (const ZipEntry& entry : reader->entries()) {
                const auto bytes = reader->read(entry, megabyte);
                if (bytes) {
                    // A flip in a name must not yield a readable entry under a name that was never
                    // written. This stops the test, since `contents.at` would throw for such a
                    // name.
                    ASSERT_TRUE(contents.contains(entry.name)) << "byte " << at;
                    EXPECT_EQ(*bytes, contents.at(entry.name)) << "byte " << at;
                }
            }
        }
    }
}

TEST(Zip, AZipBombIsRefusedWithoutUnpackingIt) {
    const std::string zeros(100 * megabyte, '\0');
    ZipWriter writer(written_at);
    ASSERT_TRUE(writer.add("zeros.bin", zeros, ZipMethod::Deflated).has_value());
    std::string archive = writer.finish();
    // The 100 MiB of zeros pack to less than one, which is what makes the archive a bomb.
    ASSERT_LT(archive.size(), megabyte);
    {
        const auto reader = ZipReader::open(archive);
        ASSERT_TRUE(reader.has_value()) << reader.error();
        const ZipEntry& entry = reader->entries().at(0);
        EXPECT_EQ(entry.uncompressed_size, zeros.size());
        // The entry declares 104,857,600 bytes, above the limit of 1,048,576, so its declared size
        // is enough to refuse it.
        EXPECT_EQ(reason(reader->read(entry, megabyte)), "文件过大");
        // Under a limit that allows it the same entry reads, so the refusal was the limit's.
        const auto whole = reader->read(entry, zeros.size());
        ASSERT_TRUE(whole.has_value()) << whole.error();
        EXPECT_TRUE(*whole == zeros);
    }

    // Declaring a small size does not get it unpacked either: unpacking stops one byte past the
    // declared size.
    const std::size_t directory =
        get32(archive, archive.size() - end_record_size + end_directory_offset);
    // Only the directory's size is changed. 1000 lies under the limit, so this time the refusal
    // has to come from unpacking and not from comparing sizes.
    set32(archive, directory + central_size, 1000);
    const auto reader = ZipReader::open(archive);
    ASSERT_TRUE(reader.has_value()) << reader.error();
    EXPECT_EQ(reason(reader->read(reader->entries().at(0), megabyte)), "ZIP 文件已损坏");
}

// Address space without memory behind it, which faults if anything reads it: a writer that
// refuses an entry by its size alone passes, one that reads first crashes.
class UnreadableBytes {
  public:
    // PROT_NONE makes any access fault, and MAP_NORESERVE asks for no swap to be set aside, so
    // gigabytes can be mapped at little cost. The constructor does not throw on failure; callers
    // ask `mapped()`.
    explicit UnreadableBytes(std::size_t size)
        : m_size(size),
          m_pages(::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1,
                         0)) {}
    ~UnreadableBytes() {
        // A failed mapping has nothing to release, and its marker must not be handed to `munmap`.
        if (m_pages != MAP_FAILED) {
            ::munmap(m_pages, m_size);
        }
    }
    // The object owns its mapping. A copy, or a default move, would unmap the same pages twice, so
    // all four operations are deleted.
    UnreadableBytes(const UnreadableBytes&) = delete;
    UnreadableBytes& operator=(const UnreadableBytes&) = delete;
    UnreadableBytes(UnreadableBytes&&) = delete;
    UnreadableBytes& operator=(UnreadableBytes&&) = delete;

    // `mmap` reports failure with MAP_FAILED, which is not a null pointer.
    [[nodiscard]] bool mapped() const { return m_pages != MAP_FAILED; }
    // Making the view touches no memory. `size` must not exceed the size that was mapped, and the
    // view must not outlive this object.
    [[nodiscard]] std::string_view view(std::size_t size) const {
        return {static_cast<const char*>(m_pages), size};
    }

  private:
    std::size_t m_size;
    void* m_pages;
};

TEST(Zip, TheWriterRefusesWhatTheFormatCannotHold) {
    ZipWriter writer(written_at);
    EXPECT_EQ(reason(writer.add("", "x", ZipMethod::Stored)), "文件名无效");
    // The format keeps a name's length in 16 bits, so 65,535 bytes is the longest name and one
    // more is refused.
    EXPECT_EQ(reason(writer.add(std::string(65'536, 'n'), "x", ZipMethod::Stored)), "文件名无效");
    ASSERT_TRUE(writer.add(std::string(65'535, 'n'), "longest", ZipMethod::Stored).has_value());
    ASSERT_TRUE(writer.add("a.txt", "first", ZipMethod::Stored).has_value());
    // A name is taken whatever the content or method of the second entry. The same rule is checked
    // below for the `add` that takes a packed entry.
    EXPECT_EQ(reason(writer.add("a.txt", "second", ZipMethod::Deflated)), "文件名重复");
    const auto packed = ZipPacker().pack("second", ZipMethod::Deflated);
    ASSERT_TRUE(packed.has_value()) << packed.error();
    EXPECT_EQ(reason(writer.add("a.txt", *packed)), "文件名重复");
    EXPECT_EQ(reason(writer.add("", *packed)), "文件名无效");

    const UnreadableBytes huge((std::size_t{1} << 32U) + 1);
    if (huge.mapped()) {
        // Exactly 2^32 bytes, one more than a 32-bit size field can state.
        const std::string_view four_gib = huge.view(std::size_t{1} << 32U);
        EXPECT_EQ(reason(writer.add("big", four_gib, ZipMethod::Stored)), "文件过大");
        EXPECT_EQ(reason(writer.add("big", four_gib, ZipMethod::Deflated)), "文件过大");
        ZipPacker packer;
        EXPECT_EQ(reason(packer.pack(four_gib, ZipMethod::Stored)), "文件过大");
        EXPECT_EQ(reason(packer.pack(four_gib, ZipMethod::Deflated)), "文件过大");
        // Only claims to be 4 GiB and carries no bytes, so `add` has to judge it by its `size`
        // field.
        const PackedEntry claimed{
            .method = ZipMethod::Stored, .crc = 0, .size = four_gib.size(), .bytes = {}};
        EXPECT_EQ(reason(writer.add("big", claimed)), "文件过大");
        // Small enough alone, too big with its headers and the entries already there.
        const std::string_view nearly = huge.view(0xFFFF'FFFE - 100);
        EXPECT_EQ(reason(writer.add("big", nearly, ZipMethod::Stored)), "压缩包过大");
    } else {
        // A failure and not a skip, so these checks cannot drop out unnoticed.
        ADD_FAILURE() << "could not reserve address space for the 4 GiB entries";
    }

    // Starts at 2 because the longest name and "a.txt" are already in, so the loop brings the
    // count to exactly `max_entries`. It also shows that the refused entries were not counted.
    for (std::size_t index = 2; index < ZipWriter::max_entries; ++index) {
        ASSERT_TRUE(writer.add("e/" + std::to_string(index), "", ZipMethod::Stored).has_value())
            << index;
    }
    EXPECT_EQ(reason(writer.add("one-too-many", "", ZipMethod::Stored)), "文件过多");
    // The limit holds for both forms of `add`.
    EXPECT_EQ(reason(writer.add("one-too-many", *packed)), "文件过多");

    // The refused entries left nothing behind.
    const std::string archive = writer.finish();
    const auto reader = ZipReader::open(archive);
    ASSERT_TRUE(reader.has_value()) << reader.error();
    ASSERT_EQ(reader->entries().size(), ZipWriter::max_entries);
    // `value_or("?")` turns a failed read into a text that no entry holds. Content "first" also
    // shows that the refused duplicates did not replace the original.
    EXPECT_EQ(reader->read(*reader->find("a.txt"), megabyte).value_or("?"), "first");
    EXPECT_EQ(reader->read(*reader->find(std::string(65'535, 'n')), megabyte).value_or("?"),
              "longest");
    EXPECT_EQ(reader->find("big"), nullptr);
    // The last index the loop used, so the final entry before the limit is found and read too.
    const std::string last = "e/" + std::to_string(ZipWriter::max_entries - 1);
    ASSERT_NE(reader->find(last), nullptr);
    // The entry is empty, so the "?" is what tells a failed read from a correct one.
    EXPECT_EQ(reader->read(*reader->find(last), megabyte).value_or("?"), "");

    // The writer starts afresh after finishing.
    EXPECT_TRUE(writer.add("a.txt", "again", ZipMethod::Stored).has_value());
}

}  // namespace
}  // namespace quillnest
