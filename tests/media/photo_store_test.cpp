// Where photos live: the lookup behind the page's addresses, sealing under the photo key, and a
// photo's life as entries come to refer to it and stop.

#include "app/recover.hpp"
#include "commands/photo_commands.hpp"
#include "media/media_address.hpp"
#include "test_images.hpp"
#include "test_support.hpp"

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

// A lower-case version 4 UUID: its third group starts with 4 and its fourth with a, a valid
// variant digit. The address cases bend it one way at a time, and the store tests use it as a
// well-formed id under which no photo was added.
constexpr std::string_view an_id = "0f8fad5b-d9cb-469f-a165-70867728950e";

// The refused rows pin the match down: 36 characters, lower case, hyphens in their places, a
// version digit of 4 (469f is served, 169f is not) and a variant digit that a meets and c does
// not. Of the queries tried only the bare ?thumb is served; an empty ? or a value after it is
// refused.
TEST(MediaAddress, OnlyTheTwoFormsWithAnIdInTheProgramsFormAreServed) {
    struct Case {
        std::string address;
        bool served;
        // Refused rows leave this at its default, since the loop compares it only when the address
        // parsed.
        PhotoVariant variant = PhotoVariant::Display;
    };
    const std::string id(an_id);
    // clang-format off
    const Case cases[] = {
        {"/media/" + id,                     true},
        {"/media/" + id + "?thumb",          true, PhotoVariant::Thumbnail},
        {"/media/" + id + "?thumb=1",        false},
        {"/media/" + id + "?",               false},
        {"/media/" + id + "/",               false},
        {"/media/" + id + ".thumb",          false},
        {"/media/../" + id,                  false},
        {"/media/" + id.substr(0, 35),       false},
        {"/media/" + id + "0",               false},
        {"/media/0F8FAD5B-D9CB-469F-A165-70867728950E", false},
        {"/media/0f8fad5b-d9cb-169f-a165-70867728950e", false},
        {"/media/0f8fad5b-d9cb-469f-c165-70867728950e", false},
        {"/media/0f8fad5b%2dd9cb-469f-a165-70867728950", false},
        {"/media/0f8fad5bxd9cb-469f-a165-70867728950e", false},
        {"/media//" + id,                    false},
        {"/MEDIA/" + id,                     false},
        {"/assets/" + id,                    false},
        {"/media/",                          false},
        {"",                                 false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Every row fails on the same source line, so the trace is what tells which address was at
        // fault.
        SCOPED_TRACE(c.address);
        const auto request = parse_media_address(c.address);
        // A mismatch ends the test here; a match may still mean "refused", so the result must be
        // checked before it is dereferenced.
        ASSERT_EQ(request.has_value(), c.served);
        if (request) {
            EXPECT_EQ(request->id, an_id);
            EXPECT_EQ(request->variant, c.variant);
        }
    }
}

// Drives the app through its commands, and looks past them at the files through `app.state()`.
// GoogleTest builds the fixture anew for each test, so no photo or entry carries over from one to
// the next.
class PhotoStoreTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running. The password "pw" is the one later
    // unlocks must give.
    void SetUp() override {
        ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    }

    // A function that returns a value cannot use ASSERT, so a failed command is recorded and gives
    // a null Json. A caller that then takes "id" from it as a string gets a JSON type error, which
    // ends the test.
    Json ok(std::string_view command, const Json& args = Json::object()) {
        const Reply reply = app.call(command, args);
        EXPECT_EQ(reply.outcome, Reply::Outcome::Resolved) << command << ": " << reply.payload;
        return reply.outcome == Reply::Outcome::Resolved ? Json::parse(reply.payload) : Json();
    }

    // Adds a photo that no entry refers to yet. Calls with the same size still give separate
    // photos with ids of their own, which the tests with two photos rely on.
    std::string add(int width = 120, int height = 80) {
        const std::string image = quadrants(width, height, "jpeg");
        return ok("add_photo", {{"data", image_data(image)}})["id"];
    }

    std::string create(const std::string& content) {
        return ok("create_entry", {{"req", {{"title", "t"}, {"content", content}}}})["id"];
    }

    // The reply is dropped, but `ok` has already recorded a failure if there was one.
    void update(const std::string& id, const std::string& content) {
        ok("update_entry", {{"req", {{"id", id}, {"title", "t"}, {"content", content}}}});
    }

    // Goes by the address, as the page does, so a read covers parsing, the lock check and opening
    // the seal. The Result is returned whole so that tests can compare the error text.
    Result<StoredImage> media(const std::string& id, std::string_view query = "") {
        return read_media(app.state(), "/media/" + id + std::string(query));
    }

    // Looks for the display copy, whose file name is the bare id. The thumbnail is a second file,
    // the id with ".thumb" added, and has to be checked separately.
    bool stored(const std::string& id) { return fs::exists(app.state().photos.folder() / id); }

    // The Markdown form by which an entry's content refers to a photo; photos are kept or removed
    // by it.
    static std::string reference(const std::string& id) { return "![](media:" + id + ")"; }

    TestApp app;
};

TEST_F(PhotoStoreTest, ThePageReadsEachCopyByItsIdWhileUnlocked) {
    const std::string id = add();
    const auto display = media(id);
    ASSERT_TRUE(display.has_value());
    EXPECT_EQ(display->type, "image/jpeg");
    EXPECT_EQ(size_of(display->bytes).width, 120);
    ASSERT_TRUE(media(id, "?thumb").has_value());

    EXPECT_EQ(media(std::string(an_id)).error().display(), "未找到记录: " + std::string(an_id));
    // No id can be read from this address, so the message carries the whole address where the one
    // above names the id.
    EXPECT_EQ(read_media(app.state(), "/media/../quillnest.db").error().display(),
              "未找到记录: /media/../quillnest.db");
    // The photo is still stored, so the error after this comes from the lock and not from a failed
    // lookup.
    ASSERT_EQ(app.call("lock"), resolved("null"));
    EXPECT_EQ(media(id).error().display(), "应用已锁定");
}

TEST_F(PhotoStoreTest, SealedPhotosHoldNothingReadableAndFollowTheSwitch) {
    const std::string before = add();
    const std::string plain = media(before)->bytes;
    const std::string plain_thumb = media(before, "?thumb")->bytes;
    // A run of the image's own bytes, as a scan for what was drawn into it would find them.
    const std::string marker = plain.substr(plain.size() / 2, 48);
    // The marker must be found in the plain file first; otherwise not finding it after sealing
    // would prove nothing.
    ASSERT_NE(read_bytes(app.state().photos.folder() / before).find(marker), std::string::npos);

    ASSERT_EQ(app.call("set_encryption", {{"enabled", true}}), resolved("null"));
    const std::string after = add();
    const std::string after_plain = media(after)->bytes;
    // Walks the whole data folder and not just the photos, so a plain copy left beside the
    // database is found too.
    for (const auto& file : fs::recursive_directory_iterator(app.database_path().parent_path())) {
        if (file.is_regular_file()) {
            const std::string bytes = read_bytes(file.path());
            EXPECT_EQ(bytes.find(marker), std::string::npos) << file.path();
            EXPECT_EQ(bytes.find(after_plain.substr(after_plain.size() / 2, 48)), std::string::npos)
                << file.path();
            // These three bytes open every JPEG, so this catches a plain image that holds neither
            // marker.
            EXPECT_FALSE(bytes.starts_with("\xFF\xD8\xFF")) << file.path();
        }
    }
    EXPECT_EQ(media(before)->bytes, plain);
    EXPECT_EQ(media(before, "?thumb")->bytes, plain_thumb);
    // A new master password wraps the photo key again; the photos stay as they are.
    const std::string sealed_file = read_bytes(app.state().photos.folder() / before);
    ASSERT_EQ(app.call("setup_master_password", {{"password", "pw2"}}), resolved("null"));
    EXPECT_EQ(read_bytes(app.state().photos.folder() / before), sealed_file);
    // Locking and unlocking makes the read below depend on "pw2" opening the diary, not on the
    // session that set it.
    ASSERT_EQ(app.call("lock"), resolved("null"));
    ASSERT_EQ(app.call("unlock", {{"password", "pw2"}}), resolved("null"));
    EXPECT_EQ(media(before)->bytes, plain);

    // Switching off must also open `after`, which was sealed from the start and never lay in the
    // folder as a plain file.
    ASSERT_EQ(app.call("set_encryption", {{"enabled", false}}), resolved("null"));
    EXPECT_EQ(read_bytes(app.state().photos.folder() / before), plain);
    EXPECT_EQ(read_bytes(app.state().photos.folder() / after), after_plain);
    EXPECT_EQ(media(after)->bytes, after_plain);
}

TEST_F(PhotoStoreTest, ATamperedMovedOrPlantedPhotoDoesNotOpen) {
    ASSERT_EQ(app.call("set_encryption", {{"enabled", true}}), resolved("null"));
    const std::string first = add();
    const std::string second = add();
    const fs::path folder = app.state().photos.folder();
    std::string damaged = read_bytes(folder / first);
    // One flipped bit leaves the length as it was, so the refusal must come from checking the
    // content.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 1);
    write_bytes(folder / first, damaged);
    EXPECT_TRUE(media(first).error().display().starts_with("加密错误: 图片解密失败: "));

    // The thumbnail under the display copy's name, and one photo under another's.
    write_bytes(folder / second, read_bytes(folder / (second + ".thumb")));
    // The file is whole and sealed by this same diary, so only a seal tied to the copy's name can
    // refuse it.
    EXPECT_TRUE(media(second).error().display().starts_with("加密错误: 图片解密失败: "));
    // `first` already has a thumbnail, and `copy_file` fails on an existing target without this
    // option.
    fs::copy_file(folder / (second + ".thumb"), folder / (first + ".thumb"),
                  fs::copy_options::overwrite_existing);
    EXPECT_TRUE(media(first, "?thumb").error().display().starts_with("加密错误: 图片解密失败: "));

    // A plain image put in place of a sealed one is not served by a sealed diary.
    write_bytes(folder / second, quadrants(20, 20, "jpeg"));
    // The whole message is compared here: a file that is not sealed at all is told apart from one
    // whose seal fails to open.
    EXPECT_EQ(media(second).error().display(), "加密错误: 图片解密失败: 不是加密的图片");
}

TEST_F(PhotoStoreTest, APhotoGoesWhenTheLastEntryReferringToItStops) {
    const std::string shared = add();
    const std::string own = add();
    const std::string first = create("早餐 " + reference(shared) + reference(own));
    const std::string second = create(reference(shared));

    // `own` was referred to by this entry alone, so saving without it removes both its files at
    // once, with no unlock needed. `shared` has two entries and outlasts the first deletion.
    update(first, "早餐 " + reference(shared));
    EXPECT_FALSE(stored(own));
    EXPECT_FALSE(fs::exists(app.state().photos.folder() / (own + ".thumb")));
    EXPECT_TRUE(stored(shared));
    ok("delete_entry", {{"id", first}});
    EXPECT_TRUE(stored(shared));
    ok("delete_entry", {{"id", second}});
    EXPECT_FALSE(stored(shared));
}

TEST_F(PhotoStoreTest, APhotoNotYetReferredToStaysUntilTheNextUnlock) {
    ASSERT_EQ(app.call("set_encryption", {{"enabled", true}}), resolved("null"));
    const std::string kept = add();
    const std::string waiting = add();
    const std::string entry = create(reference(kept));
    // Saving other entries does not take a photo the editor has not saved yet.
    update(entry, reference(kept) + " 改");
    create("别的");
    EXPECT_TRUE(stored(waiting));

    // Unlocking is what collects photos that no entry refers to. `waiting` never had an entry, so
    // no save could be the one that dropped it.
    app.restart();
    ASSERT_EQ(app.call("unlock", {{"password", "pw"}}), resolved("null"));
    EXPECT_TRUE(stored(kept));
    EXPECT_FALSE(stored(waiting));
}

// One photo is referred to and one is not, so the wipe cannot work from the entries alone.
TEST_F(PhotoStoreTest, AWipeRemovesEveryPhoto) {
    ASSERT_EQ(app.call("set_encryption", {{"enabled", true}}), resolved("null"));
    create(reference(add()));
    add();
    ASSERT_EQ(app.call("wipe_all_data"), resolved("null"));
    EXPECT_TRUE(app.state().photos.ids().empty());
    // A count of 0 in the schema means the key's table itself is gone, not merely emptied.
    EXPECT_EQ(app.rows("SELECT COUNT(*) FROM sqlite_schema WHERE name='photo_key'"),
              std::vector<std::string>{"0"});
}

// Turning sealing on and off runs over the photos even when there are none; it must not leave a
// photo folder or a key table behind.
TEST_F(PhotoStoreTest, ADiaryWithoutPhotosKeepsItsTablesAndFolder) {
    create("没有图片");
    ASSERT_EQ(app.call("set_encryption", {{"enabled", true}}), resolved("null"));
    ASSERT_EQ(app.call("set_encryption", {{"enabled", false}}), resolved("null"));
    EXPECT_FALSE(fs::exists(app.state().photos.folder()));
    EXPECT_EQ(app.rows("SELECT COUNT(*) FROM sqlite_schema WHERE name='photo_key'"),
              std::vector<std::string>{"0"});
}

}  // namespace
}  // namespace quillnest::testing

namespace quillnest::testing {
namespace {

class PhotoBackups : public PhotoStoreTest {
  protected:
    fs::path backups() { return app.database_path().parent_path() / "backups"; }
    fs::path pool() { return backups() / "media"; }

    // With the error code, a missing pool gives an end iterator and a count of 0 instead of an
    // exception. Each photo counts twice, as display copy and thumbnail.
    std::size_t pooled() {
        std::error_code error;
        const auto files = fs::directory_iterator(pool(), error);
        return static_cast<std::size_t>(std::distance(files, fs::directory_iterator()));
    }

    std::string backup() { return ok("create_backup")["name"]; }

    // Media is refused while the app is locked, so the restored diary is unlocked before it is
    // read. An ASSERT that fails here leaves only this helper, and the calling test goes on.
    void restore(const std::string& name) {
        ASSERT_EQ(app.call("restore_backup", {{"name", name}}), resolved("null"));
        ASSERT_EQ(app.call("unlock", {{"password", "pw"}}), resolved("null"));
    }
};

TEST_F(PhotoBackups, ARestoreBringsBackThePhotosOfItsEntries) {
    const std::string id = add();
    const std::string plain = media(id)->bytes;
    const std::string entry = create(reference(id));
    const std::string name = backup();
    // Deleting the only entry takes the live photo with it, so what is read after the restore can
    // only come from the backup.
    ok("delete_entry", {{"id", entry}});
    ASSERT_FALSE(stored(id));

    restore(name);
    EXPECT_EQ(media(id)->bytes, plain);
    ASSERT_TRUE(media(id, "?thumb").has_value());
    // The diary as it was before the restore is kept too, and its photos with it.
    const Json listed = ok("list_backups");
    ASSERT_EQ(listed.size(), 2U);
    EXPECT_TRUE(listed[0]["kind"] == "before_restore" || listed[1]["kind"] == "before_restore");
}

TEST_F(PhotoBackups, AnUnchangedPhotoIsKeptOnceHoweverManyBackupsKeepIt) {
    const std::string first = add();
    const std::string second = add();
    const std::string entry = create(reference(first) + reference(second));
    backup();
    backup();
    const std::string newest = backup();
    // Three backups of two photos with two copies each make 12 listings, held as 4 files.
    EXPECT_EQ(pooled(), 4U);
    struct stat live{};
    ASSERT_EQ(::stat((app.state().photos.folder() / first).c_str(), &live), 0);
    // The two links are the live name and the pool's name; a copy would leave the count at 1.
    EXPECT_EQ(live.st_nlink, 2U) << "linked, not copied";

    // Once no backup lists a photo the live diary no longer has, the pool lets it go.
    update(entry, reference(first));
    ASSERT_FALSE(stored(second));
    // Removes the two older backups. `newest` still lists `second`, so the pool must stay at 4
    // files although the live diary has dropped that photo.
    for (const Json& item : ok("list_backups")) {
        if (item["name"] != newest) {
            ASSERT_TRUE(
                app.state().backups.remove(*BackupName::parse(item["name"].get<std::string>())));
        }
    }
    EXPECT_EQ(pooled(), 4U);
    // This backup lists only `first`. Removing `newest` then leaves `second` unlisted, and its two
    // files go: 4 - 2 = 2.
    backup();
    ASSERT_TRUE(app.state().backups.remove(*BackupName::parse(newest)));
    EXPECT_EQ(pooled(), 2U);
}

TEST_F(PhotoBackups, SealingTheDiarySealsThePhotosItsBackupsKept) {
    const std::string id = add();
    const std::string plain = media(id)->bytes;
    const std::string entry = create(reference(id));
    const std::string name = backup();
    // A pool file is a second name for the live file. If a sealed file replaced only the live
    // name, the pool's name would still lead to the plain bytes, so both have to change.
    ASSERT_EQ(app.call("set_encryption", {{"enabled", true}}), resolved("null"));

    const std::string marker = plain.substr(plain.size() / 2, 48);
    for (const auto& file : fs::recursive_directory_iterator(app.database_path().parent_path())) {
        if (file.is_regular_file()) {
            EXPECT_EQ(read_bytes(file.path()).find(marker), std::string::npos) << file.path();
        }
    }
    // The backup's photo is the diary's own sealed file, not a second copy.
    EXPECT_EQ(pooled(), 2U);

    ok("delete_entry", {{"id", entry}});
    restore(name);
    // The backup was made before the switch, yet it comes back sealed, since its photos were
    // sealed along with the diary.
    EXPECT_EQ(ok("get_encryption"), Json({{"enabled", true}}));
    EXPECT_EQ(media(id)->bytes, plain);
}

TEST_F(PhotoBackups, ABackupMadeSealedComesBackSealedAfterTheSwitchOff) {
    ASSERT_EQ(app.call("set_encryption", {{"enabled", true}}), resolved("null"));
    const std::string id = add();
    const std::string plain = media(id)->bytes;
    create(reference(id));
    const std::string name = backup();
    ASSERT_EQ(app.call("set_encryption", {{"enabled", false}}), resolved("null"));
    // The live file is now plain while the backup's is sealed, both under one id. The restore must
    // put the sealed file in its place, because a sealed diary refuses a plain one.
    ASSERT_EQ(read_bytes(app.state().photos.folder() / id), plain);

    restore(name);
    EXPECT_EQ(ok("get_encryption"), Json({{"enabled", true}}));
    EXPECT_EQ(media(id)->bytes, plain);
    EXPECT_NE(read_bytes(app.state().photos.folder() / id), plain);
}

TEST_F(PhotoBackups, RecoveringADamagedDiaryBringsBackItsPhotos) {
    const std::string id = add();
    const std::string plain = media(id)->bytes;
    create(reference(id));
    backup();
    const fs::path data = app.database_path().parent_path();
    fs::remove_all(app.state().photos.folder());
    // The app is closed before its database file is overwritten beneath it.
    app.close();
    write_bytes(app.database_path(), "not a diary any more");
    // SQLite's side files belong to the old database; a write-ahead log left behind could be
    // applied to the recovered one. `fs::remove` simply returns false if a file is not there.
    for (const char* side : {"-wal", "-shm"}) {
        fs::remove(app.database_path().string() + side);
    }
    ASSERT_TRUE(recover_from_backup(data, std::chrono::sys_seconds{}).has_value());

    app.restart();
    ASSERT_EQ(app.call("unlock", {{"password", "pw"}}), resolved("null"));
    EXPECT_EQ(media(id)->bytes, plain);
}

TEST_F(PhotoBackups, AWipeTakesTheBackupsPhotosToo) {
    create(reference(add()));
    backup();
    ASSERT_EQ(app.call("wipe_all_data"), resolved("null"));
    // The pool folder itself must be gone, not just emptied.
    EXPECT_FALSE(fs::exists(pool()));
    EXPECT_TRUE(app.state().photos.ids().empty());
}

}  // namespace
}  // namespace quillnest::testing
