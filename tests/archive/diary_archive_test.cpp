// A diary exported with its photos and imported again elsewhere: the archive's contents, the
// photos arriving with their entries, and archives that are wrong in any way changing nothing.

#include "archive/diary_archive.hpp"

#include "archive/zip_reader.hpp"
#include "archive/zip_writer.hpp"
#include "commands/photo_commands.hpp"
#include "test_images.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A well-formed photo id that no diary here ever stores, so a reference to it points at nothing.
constexpr std::string_view an_id = "0f8fad5b-d9cb-469f-a165-70867728950e";

class Diary : public TestDiary {
  public:
    // Stores the image through the real command and returns the id the diary gave it, which
    // `reference` and the archive's member names are built from.
    std::string add_photo(const std::string& image) {
        return ok("add_photo", {{"data", image_data(image)}})["id"];
    }

    void write(const std::string& title, const std::string& content) {
        ok("create_entry", {{"req", {{"title", title}, {"content", content}}}});
    }

    // Reads a photo back by its "/media/" path. An unreadable or unknown photo comes back as an
    // empty string, so callers must check for that before comparing.
    std::string media(const std::string& id) {
        auto image = read_media(app.state(), "/media/" + id);
        return image ? image->bytes : std::string();
    }

    // Lists the file names in the photo folder, sorted because directory order is unspecified. If
    // the folder cannot be opened, the iterator starts at its end and the list is empty, so "no
    // folder" and "no photos" look the same to the tests.
    std::vector<std::string> photo_files() {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& item : fs::directory_iterator(app.state().photos.folder(), ignored)) {
            names.push_back(item.path().filename().string());
        }
        std::ranges::sort(names);
        return names;
    }
};

// `export_data` answers with JSON text inside a JSON string, hence the second parse. Sorting by id
// lets two diaries be compared whatever order each exports its entries in.
Json entries_by_id(Diary& diary) {
    Json entries = Json::parse(diary.ok("export_data").get<std::string>())["diary_entries"];
    std::sort(entries.begin(), entries.end(),
              [](const Json& one, const Json& other) { return one["id"] < other["id"]; });
    return entries;
}

std::string reference(const std::string& id) {
    return "![照片](media:" + id + ")";
}

class DiaryArchive : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite, not once per test.
    static void SetUpTestSuite() { start_image_library(); }

    fs::path file(const std::string& name) { return folder.path() / name; }

    // An archive of `entries` (made by hand, as another program might have made it).
    fs::path handmade(const std::vector<std::pair<std::string, std::string>>& entries) {
        // Members are written in the order given. A refused member is reported with EXPECT,
        // because gtest's ASSERT macros cannot be used in a function that returns a value.
        ZipWriter writer(std::chrono::system_clock::now());
        for (const auto& [name, bytes] : entries) {
            EXPECT_TRUE(writer.add(name, bytes, ZipMethod::Deflated).has_value());
        }
        // The counter gives each archive its own name, since one test makes several and uses them
        // together.
        const fs::path path = file("handmade-" + std::to_string(++m_made) + ".zip");
        write_bytes(path, writer.finish());
        return path;
    }

    // gtest builds a new fixture for each test, so files of the same name in two tests never meet.
    TempDir folder;

  private:
    int m_made = 0;
};

TEST_F(DiaryArchive, PhotosTravelWithTheirEntriesIntoASealedDiary) {
    Diary source;
    const std::string jpeg = source.add_photo(quadrants(300, 200, "jpeg"));
    const std::string see_through = source.add_photo(quadrants(90, 60, "png", true));
    source.add_photo(quadrants(40, 40, "jpeg"));  // never referred to: not exported
    source.write("早餐", "吃了什么\n\n" + reference(jpeg));
    // The second reference has no photo behind it. The export must still succeed and leave it out
    // of its count, which is why 2 photos are expected below.
    source.write("窗外", reference(see_through) + "\n" + reference(std::string(an_id)));

    const fs::path archive = file("日记.zip");
    const Json exported = source.ok("export_archive", {{"path", archive.string()}});
    // The reported size is compared with the file on disk, so it has to count the whole archive
    // and not just the photos.
    EXPECT_EQ(exported, Json::parse(R"({"photos": 2, "bytes": )" +
                                    std::to_string(fs::file_size(archive)) + "}"));
    struct stat status{};
    ASSERT_EQ(::stat(archive.c_str(), &status), 0);
    // The mask drops the file type bits from the mode. What remains must be read and write for the
    // owner and nothing for anyone else.
    EXPECT_EQ(status.st_mode & 0777U, 0600U);

    const std::string bytes = read_bytes(archive);
    const auto reader = ZipReader::open(std::string_view(bytes));
    ASSERT_TRUE(reader.has_value()) << reader.error();
    std::vector<std::string> names;
    for (const ZipEntry& entry : reader->entries()) {
        names.push_back(entry.name);
    }
    // The document first, then the photos in the order of their ids.
    std::vector<std::string> photos{"media/" + jpeg + ".jpg", "media/" + see_through + ".webp"};
    // Ids are given at run time, so which photo comes first is not known here. The names share the
    // prefix "media/", so sorting them sorts by id; the document goes in front only afterwards, or
    // it would be sorted too.
    std::ranges::sort(photos);
    photos.insert(photos.begin(), "diary_export.json");
    EXPECT_EQ(names, photos);
    const auto document = reader->read(*reader->find("diary_export.json"), 1U << 20U);
    // Both sides are parsed first, so spacing or key order in the text does not matter.
    EXPECT_EQ(Json::parse(*document), Json::parse(source.ok("export_data").get<std::string>()));
    EXPECT_EQ(reader->read(*reader->find("media/" + jpeg + ".jpg"), 1U << 20U), source.media(jpeg));

    Diary target;
    // Encryption goes on before the import, so the photos have to be sealed as they arrive. The
    // "QNP1" check below reads the raw file, while `media` reads the photo through the app.
    target.ok("set_encryption", {{"enabled", true}});
    EXPECT_EQ(target.ok("import_data", {{"path", archive.string()}}),
              Json::parse(R"({"added": 2, "updated": 0, "unchanged": 0})"));
    for (const std::string& id : {jpeg, see_through}) {
        const std::string arrived = target.media(id);
        ASSERT_FALSE(arrived.empty()) << id;
        // Only the widths are compared, so the test does not demand that an imported photo keep
        // its exact bytes.
        EXPECT_EQ(size_of(arrived).width, size_of(source.media(id)).width);
        EXPECT_EQ(read_bytes(target.app.state().photos.folder() / id).substr(0, 4), "QNP1");
    }
    // This counts files, not photos: the two imported photos make four files, and a leftover
    // temporary file would show up here.
    EXPECT_EQ(target.photo_files().size(), 4U);
    // The target is encrypted and the source is not, yet both must export the same entries, ids
    // included.
    EXPECT_EQ(entries_by_id(target), entries_by_id(source));

    // Imported again, nothing changes; an export document by its path is read as before.
    EXPECT_EQ(target.ok("import_data", {{"path", archive.string()}})["unchanged"], 2);
    write_bytes(file("export.json"), source.ok("export_data").get<std::string>());
    EXPECT_EQ(target.ok("import_data", {{"path", file("export.json").string()}})["unchanged"], 2);
}

TEST_F(DiaryArchive, AnArchiveWithAnyFaultChangesNothing) {
    Diary source;
    const std::string id = source.add_photo(quadrants(64, 64, "jpeg"));
    source.write("一天", reference(id));
    const std::string document = source.ok("export_data").get<std::string>();
    const std::string photo = source.media(id);
    const std::string photo_name = "media/" + id + ".jpg";

    source.ok("export_archive", {{"path", file("whole.zip").string()}});
    const std::string whole = read_bytes(file("whole.zip"));
    // The last 22 bytes of an archive without a comment are its end record. Cutting 30 removes all
    // of it, so the file is no longer recognised as a ZIP at all.
    write_bytes(file("cut.zip"), whole.substr(0, whole.size() - 30));

    struct Case {
        fs::path path;
        std::string error;
    };
    // Errors are compared by their beginning, so the last case asks only for the import prefix.
    // Dropping 4 characters from `photo_name` removes ".jpg", because the message names the photo
    // without its extension.
    const std::vector<Case> cases{
        {file("nowhere.zip"), "导入失败: 无法读取 " + file("nowhere.zip").string()},
        {file("cut.zip"), "导入失败: 不是 ZIP 文件"},
        {handmade({{photo_name, photo}}), "导入失败: 压缩包中没有 diary_export.json"},
        {handmade({{"diary_export.json", document}, {photo_name, "不是图片"}}),
         "导入失败: " + photo_name.substr(0, photo_name.size() - 4) +
             " 图片无法读取: 不是 JPEG、PNG、WebP、HEIC 或 GIF 图片"},
        {handmade({{"diary_export.json", "{\"diary_entries\": 1}"}, {photo_name, photo}}),
         "导入失败: "},
    };
    // One diary takes all the cases in turn, so anything a refused import left behind would also
    // fail the cases after it.
    Diary target;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_THAT(target.refused("import_data", {{"path", c.path.string()}}),
                    ::testing::StartsWith(c.error));
        // The case with a good document and a bad photo matters most here: its entries could be
        // imported before the photo is found unreadable.
        EXPECT_TRUE(target.ok("get_entries").empty());
        EXPECT_TRUE(target.photo_files().empty());
    }
}

// A small archive whose photos each unpack to almost as much as a photo may be: the import takes
// them one at a time, so the first that is not an image refuses the archive before the next is
// unpacked, instead of holding all of them (a gigabyte here) at once.
TEST_F(DiaryArchive, PhotosThatUnpackHugeAreTakenOneAtATime) {
    Diary source;
    source.write("一天", "");
    const std::string document = source.ok("export_data").get<std::string>();
    // 49 MiB of zeros deflates to a tiny fraction of its size, and twenty of them unpack to 980
    // MiB.
    const std::string zeros(std::size_t{49} << 20U, '\0');
    std::vector<std::pair<std::string, std::string>> members{{"diary_export.json", document}};
    for (int n = 0; n < 20; ++n) {
        // 24 characters of prefix and 12 digits make the 36 of an id, plus one for the terminating
        // null.
        char id[37];
        std::snprintf(id, sizeof id, "0f8fad5b-d9cb-469f-a165-%012d", n);
        members.emplace_back("media/" + std::string(id) + ".jpg", zeros);
    }
    ZipWriter writer(std::chrono::system_clock::now());
    for (const auto& [name, bytes] : members) {
        ASSERT_TRUE(writer.add(name, bytes, ZipMethod::Deflated).has_value());
    }
    write_bytes(file("bomb.zip"), writer.finish());
    // Confirms that the file really is small, under 4 MiB, so its size alone gives no reason to
    // refuse it.
    EXPECT_LT(fs::file_size(file("bomb.zip")), std::uintmax_t{4} << 20U);

    Diary target;
    // The id ending in twelve zeros is the first photo's, so the refusal came from it and not from
    // a later one.
    EXPECT_THAT(target.refused("import_data", {{"path", file("bomb.zip").string()}}),
                ::testing::StartsWith("导入失败: media/0f8fad5b-d9cb-469f-a165-000000000000 "));
    EXPECT_TRUE(target.ok("get_entries").empty());
    EXPECT_TRUE(target.photo_files().empty());
}

TEST_F(DiaryArchive, ExportRefusalsAreWordedAndLeaveNoFile) {
    Diary diary;
    diary.write("一天", "没有照片");
    const fs::path nowhere = file("没有的文件夹") / "日记.zip";
    // The text after the last colon is left open, since only the path and the wording before it
    // are fixed here.
    EXPECT_THAT(diary.refused("export_archive", {{"path", nowhere.string()}}),
                ::testing::StartsWith("导出失败: 无法写入 " + nowhere.string() + ": "));
    EXPECT_EQ(diary.refused("export_archive", {{"path", ""}}), "导出失败: 没有选择保存位置");
    // A missing `path` is refused as a malformed command, apart from the empty `path` above, which
    // counts as no place chosen.
    EXPECT_EQ(
        diary.refused("export_archive", Json::object()),
        "invalid args `path` for command `export_archive`: command export_archive missing required "
        "key path");
    // Once locked, both commands give the same refusal. The file to import does not exist either,
    // so the lock must be checked before the path is opened.
    diary.ok("lock");
    EXPECT_EQ(diary.refused("export_archive", {{"path", file("a.zip").string()}}), "应用已锁定");
    EXPECT_EQ(diary.refused("import_data", {{"path", file("a.zip").string()}}), "应用已锁定");
    EXPECT_FALSE(fs::exists(file("a.zip")));
}

}  // namespace
}  // namespace quillnest::testing
