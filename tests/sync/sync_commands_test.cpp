// The sync commands through dispatch, and the rules of a sync between devices in scenes small
// enough to read: who wins a field, when a conflict copy is made, what a deletion does, and what
// the folder holds and reveals.

#include "sync/local_changes.hpp"
#include "sync/sync_file.hpp"
#include "sync_devices.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <limits>
#include <set>
#include <thread>

namespace quillnest::testing {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// The reply of a pass that moved nothing. It is compared whole, so a missing or extra key fails as
// well as a count other than zero.
Json no_counts() {
    return {{"sent", 0}, {"received", 0}, {"conflicts", 0}};
}

// Each test gets a fresh pair of devices, called 0 and 1 throughout, and a generator with a fixed
// seed, so a failure repeats on the next run. Helpers that take a device number act on that device
// alone; settle() acts on the whole group and is what most scenes call before they compare the two
// sides.
class Sync : public ::testing::Test {
  protected:
    DeviceGroup group{2, 7};
    std::mt19937 random{7};

    // Hands the group the shared generator along with the device. Tests that must decide for
    // themselves which files are there call deliver or plain sync_now instead.
    Json sync(std::size_t device) { return group.sync(device, random); }

    // A fatal assertion in a helper returns from the helper only, so the test goes on after a
    // failed settle and later failures may be consequences of that one.
    void settle() { ASSERT_TRUE(group.settle(random)) << "the devices did not settle"; }

    Json create(std::size_t device, const std::string& title, const std::string& content = "内容") {
        return group.ok(device, "create_entry",
                        {{"req", {{"title", title}, {"content", content}}}});
    }

    // The entry is taken by value, so the caller's copy keeps its timestamps. The request still
    // carries every other field: an update built from an old copy sends the old values of the
    // fields it did not mean to change.
    void update(std::size_t device, Json entry) {
        entry.erase("created_at");
        entry.erase("updated_at");
        group.ok(device, "update_entry", {{"req", entry}});
    }

    // One changed field: the JSON key as the entry replies spell it, and its new text.
    struct Edit {
        const char* field;
        const char* value;
    };

    // `entry` edited on device 0, then a moment later on device 1, neither having seen the other.
    void edit_on_both(const Json& entry, const Edit& mine, const Edit& theirs) {
        Json changed = entry;
        changed[mine.field] = mine.value;
        update(0, changed);
        // The clocks move between the two edits so that device 1's stamp is the later one. The
        // tests rely on this: where both devices changed the same field, device 1's value is the
        // expected winner.
        group.advance_clocks(1000, -1);
        // Starting from the original again keeps device 0's edit out of device 1's request, as if
        // device 1 had never heard of it.
        changed = entry;
        changed[theirs.field] = theirs.value;
        update(1, changed);
    }

    Json entry(std::size_t device, const std::string& id) {
        for (const Json& found : group.ok(device, "get_entries")) {
            if (found["id"] == id) {
                return found;
            }
        }
        // An entry the device does not list comes back as JSON null, which is how the tests check
        // that a deletion took effect. Check is_null() before reading a field of an entry that may
        // be gone.
        return nullptr;
    }

    std::vector<std::string> titles(std::size_t device) {
        std::vector<std::string> found;
        for (const Json& item : group.sorted_entries(device)) {
            found.push_back(item["title"].get<std::string>());
        }
        // The order is that of the UTF-8 bytes, so expected lists must be written in it: 这
        // (U+8FD9) comes before 那 (U+90A3), and 一 (U+4E00) before both. Equal titles stay in the
        // list twice, so an unwanted copy shows.
        std::ranges::sort(found);
        return found;
    }
};

TEST_F(Sync, CommandsAreBehindTheLockAndDecodeTheirArguments) {
    TestApp app;
    ASSERT_EQ(app.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    const TempDir folder;
    // clang-format off
    struct Case { const char* name; Json args; Reply expected; };
    // The cases run in order against one unlocked diary that has never synced. They also fix the
    // order of the checks: a folder without a password is refused for the password, and only a
    // call with both gets as far as looking at the folder. Turning sync off needs no password and
    // succeeds even when it was never on.
    const Case cases[] = {
        {"sync_now", Json::object(), rejected("同步未开启")},
        {"set_sync_folder", Json::object(),
         rejected("invalid args `folder` for command `set_sync_folder`: command set_sync_folder missing required key folder")},
        {"set_sync_folder", {{"folder", 5}},
         rejected("invalid args `folder` for command `set_sync_folder`: invalid type: integer `5`, expected a string")},
        {"set_sync_folder", {{"folder", folder.path().string()}},
         rejected("invalid args `password` for command `set_sync_folder`: command set_sync_folder missing required key password")},
        {"set_sync_folder", {{"folder", (folder.path() / "missing").string()}, {"password", "x"}},
         rejected("同步文件夹不可用: 文件夹不存在")},
        {"set_sync_folder", {{"folder", app.database_path().string()}, {"password", "x"}},
         rejected("同步文件夹不可用: 不是文件夹")},
        {"set_sync_folder", {{"folder", nullptr}}, resolved("null")},
    };
    // clang-format on
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name + std::string(" ") + test.args.dump());
        EXPECT_EQ(app.call(test.name, test.args), test.expected);
    }
    const Json status = Json::parse(app.call("get_sync").payload);
    // The device name is copied from the reply itself, so this comparison cannot fail on it; the
    // next check only asks that it is not empty. Everything else is the full status of a diary
    // that has not joined.
    EXPECT_EQ(status.dump(), Json({{"enabled", false},
                                   {"folder", nullptr},
                                   {"device_id", ""},
                                   {"device_name", status["device_name"]},
                                   {"last_sync_at", nullptr},
                                   {"pending_changes", 0},
                                   {"devices", Json::array()},
                                   {"problems", Json::array()}})
                                 .dump());
    EXPECT_FALSE(status["device_name"].get<std::string>().empty());
    // The one case that named this folder was refused for its missing password, so nothing may
    // have been written there.
    EXPECT_TRUE(fs::is_empty(folder.path()));

    ASSERT_EQ(app.call("lock"), resolved("null"));
    for (const char* name : {"get_sync", "sync_now"}) {
        EXPECT_EQ(app.call(name), rejected("应用已锁定"));
    }
    // The folder exists and a password is given, so the lock is the only thing left to refuse the
    // call. Stopping sync is refused under the lock too.
    EXPECT_EQ(app.call("set_sync_folder", {{"folder", folder.path().string()}, {"password", "x"}}),
              rejected("应用已锁定"));
    EXPECT_EQ(app.call("set_sync_folder", {{"folder", nullptr}}), rejected("应用已锁定"));
}

TEST_F(Sync, JoiningNeedsTheSyncPasswordAndMergesBothDiaries) {
    TestApp third(cheap_argon2_cost, fast_temp_directory());
    // The third diary stands outside the group, so its clock is set by hand. A clock running well
    // ahead of the others is reported as a problem, and this test expects none.
    third.clock().set_now(group.app(0).clock().now());
    ASSERT_EQ(third.call("setup_master_password", {{"password", "pw"}}), resolved("null"));
    ASSERT_EQ(third.call("create_entry", {{"req", {{"title", "第三台的日记"}, {"content", "c"}}}})
                  .outcome,
              Reply::Outcome::Resolved);
    create(0, "第一台的日记");
    sync(0);
    const Reply before = third.call("get_entries");
    EXPECT_EQ(
        third.call("set_sync_folder", {{"folder", group.folder(0).string()}, {"password", "错的"}}),
        rejected("同步密码错误"));
    // A wrong sync password must be noticed before anything is merged or saved: the entries are as
    // they were and sync is still off.
    EXPECT_EQ(third.call("get_entries"), before);
    EXPECT_FALSE(Json::parse(third.call("get_sync").payload)["enabled"]);

    ASSERT_EQ(third.call("set_sync_folder",
                         {{"folder", group.folder(0).string()}, {"password", "同步密码"}}),
              resolved("null"));
    // No sync_now was called on the third diary: joining runs a first pass by itself, so both
    // entries are there at once and nothing is left pending further down.
    const Json entries = Json::parse(third.call("get_entries").payload);
    ASSERT_EQ(entries.size(), 2);
    // The third diary joined through device 0's own copy of the folder, so its entry needs no
    // carrier to reach device 0.
    ASSERT_EQ(sync(0)["received"], 1);
    EXPECT_EQ(titles(0), (std::vector<std::string>{"第一台的日记", "第三台的日记"}));

    const Json status = Json::parse(third.call("get_sync").payload);
    EXPECT_TRUE(status["enabled"]);
    EXPECT_EQ(status["folder"], group.folder(0).string());
    EXPECT_EQ(status["pending_changes"], 0);
    EXPECT_EQ(status["problems"], Json::array());
    // Device 1 has written nothing yet, so only device 0 is known.
    EXPECT_EQ(status["devices"].size(), 1);
}

TEST_F(Sync, EditsOfDifferentFieldsOfOneEntryBothSurvive) {
    const Json made = create(0, "标题");
    settle();
    // Device 1 edits later and its request still holds the old mood. If the later write won the
    // entry as a whole, device 0's mood would be lost; both survive because each field is decided
    // by its own stamp.
    edit_on_both(made, {"mood", "😢"}, {"content", "另一台改的内容"});
    settle();
    const Json merged = entry(0, made["id"]);
    EXPECT_EQ(merged["mood"], "😢");
    EXPECT_EQ(merged["content"], "另一台改的内容");
    EXPECT_EQ(group.sorted_entries(0), group.sorted_entries(1));
}

// A tag renamed or deleted across the diary is an edit of each entry's tags, so that a change of
// another field made meanwhile on another device survives beside it.
TEST_F(Sync, ARenamedOrDeletedTagTravelsAsAnEditOfTheTagsAlone) {
    const Json first =
        group.ok(0, "create_entry",
                 {{"req", {{"title", "一"}, {"content", "内容"}, {"tags", "旅行, 周末"}}}});
    const Json second = group.ok(
        0, "create_entry", {{"req", {{"title", "二"}, {"content", "内容"}, {"tags", "周末"}}}});
    settle();
    EXPECT_EQ(group.ok(0, "rename_tag", {{"from", "旅行"}, {"to", "周末"}}),
              Json({{"entries", 1}}));
    EXPECT_EQ(group.ok(0, "get_sync")["pending_changes"], 1);
    group.advance_clocks(1000, -1);
    Json edited = first;
    edited["content"] = "另一台改的内容";
    update(1, edited);
    settle();
    EXPECT_EQ(entry(1, first["id"])["content"], "另一台改的内容");
    EXPECT_EQ(entry(1, first["id"])["tags"], "周末");
    EXPECT_EQ(group.ok(1, "delete_tag", {{"tag", "周末"}}), Json({{"entries", 2}}));
    settle();
    EXPECT_EQ(entry(0, first["id"])["tags"], "");
    EXPECT_EQ(entry(0, second["id"])["tags"], "");
    EXPECT_EQ(titles(0), (std::vector<std::string>{"一", "二"}));
    EXPECT_EQ(group.sorted_entries(0), group.sorted_entries(1));
}

// Templates are records of their own kind under the entries' rules: made, edited and deleted on
// one device they come to the other, edits of different fields made meanwhile both survive, an
// edit concurrent with a deletion keeps the template whole, and the diaries' entries stay apart.
// One diary seals its entries and templates, the other does not.
TEST_F(Sync, TemplatesTravelUnderTheRulesOfEntries) {
    group.ok(0, "set_encryption", {{"enabled", true}});
    const auto save = [&](std::size_t device, Json fields) {
        return group.ok(device, "save_template", {{"template", std::move(fields)}});
    };
    const auto templates = [&](std::size_t device) {
        return group.ok(device, "get_templates");
    };
    const Json morning = save(
        0, {{"name", "晨间"}, {"title", "{日期}"}, {"content", "三件事"}, {"is_default", true}});
    create(0, "一篇日记");
    settle();
    EXPECT_EQ(templates(1), Json::array({morning}));
    EXPECT_EQ(titles(1), std::vector<std::string>{"一篇日记"});

    Json renamed = morning;
    renamed["name"] = "早晨";
    save(0, renamed);
    group.advance_clocks(1000, -1);
    Json rewritten = morning;
    rewritten["content"] = "另一台写的内容";
    save(1, rewritten);
    settle();
    Json merged = morning;
    merged["name"] = "早晨";
    merged["content"] = "另一台写的内容";
    EXPECT_EQ(templates(0), Json::array({merged}));
    EXPECT_EQ(templates(1), templates(0));

    // Deleted on one while the other edits it: the edit keeps the whole template. The sealed
    // diary keeps the deleted one's text aside sealed too.
    group.ok(0, "delete_template", {{"id", morning["id"]}});
    for (const std::string& row :
         group.app(0).rows("SELECT name, title, content FROM sync_template_tombstones")) {
        EXPECT_EQ(row.find("另一台"), std::string::npos) << row;
        EXPECT_EQ(row.find("早晨"), std::string::npos) << row;
    }
    EXPECT_EQ(group.app(0).rows("SELECT COUNT(*) FROM sync_template_tombstones"),
              std::vector<std::string>{"1"});
    group.advance_clocks(1000, -1);
    Json edited = merged;
    edited["title"] = "删除时另一台在改";
    save(1, edited);
    settle();
    EXPECT_EQ(templates(0), Json::array({edited}));
    EXPECT_EQ(templates(1), templates(0));

    // Deleted with nothing concurrent: gone everywhere, and no entry came of it.
    group.ok(1, "delete_template", {{"id", morning["id"]}});
    settle();
    EXPECT_EQ(templates(0), Json::array());
    EXPECT_EQ(titles(0), std::vector<std::string>{"一篇日记"});
    EXPECT_EQ(group.sorted_entries(0), group.sorted_entries(1));
}

// Two devices each make a template the default: both templates reach both, and both devices
// show the same one as the default, the one made the default last.
TEST_F(Sync, TheDefaultMadeLastIsTheDefaultEverywhere) {
    const Json first = group.ok(
        0, "save_template",
        {{"template", {{"name", "一"}, {"title", ""}, {"content", ""}, {"is_default", true}}}});
    group.advance_clocks(1000, -1);
    const Json second = group.ok(
        1, "save_template",
        {{"template", {{"name", "二"}, {"title", ""}, {"content", ""}, {"is_default", true}}}});
    settle();
    for (const std::size_t device : {0U, 1U}) {
        std::vector<std::string> defaults;
        for (const Json& held : group.ok(device, "get_templates")) {
            if (held["is_default"]) {
                defaults.push_back(held["name"]);
            }
        }
        EXPECT_EQ(defaults, std::vector<std::string>{"二"}) << "device " << device;
    }
    EXPECT_EQ(group.ok(0, "get_templates").size(), 2U);
    static_cast<void>(first);
    static_cast<void>(second);
}

// A diary that joins brings the templates it had before it synced.
TEST_F(Sync, AJoiningDiaryBringsItsTemplates) {
    group.stop(1);
    const Json kept =
        group.ok(1, "save_template",
                 {{"template",
                   {{"name", "带来的"}, {"title", "t"}, {"content", "c"}, {"is_default", false}}}});
    group.join(1);
    settle();
    EXPECT_EQ(group.ok(0, "get_templates"), Json::array({kept}));
}

TEST_F(Sync, ConcurrentTitlesKeepTheLoserAsTheSameCopyEverywhere) {
    const Json made = create(0, "原来的标题");
    settle();
    edit_on_both(made, {"title", "这台的标题"}, {"title", "那台的标题"});
    // Device 0 goes first, when device 1's edit is not in any file yet, so it sees no clash.
    // Device 1 then holds both titles and is the one that counts the conflict.
    EXPECT_EQ(sync(0)["conflicts"], 0);
    EXPECT_EQ(sync(1)["conflicts"], 1);
    settle();
    // The later title keeps the entry and the earlier one lives on in a copy with a suffix. Two
    // titles, and the same entries on both sides, mean one shared copy rather than one made by
    // each device.
    EXPECT_EQ(titles(0), (std::vector<std::string>{"这台的标题 (冲突副本)", "那台的标题"}));
    EXPECT_EQ(group.sorted_entries(0), group.sorted_entries(1));

    // The same value written on both is no conflict.
    Json same = entry(0, made["id"]);
    same["title"] = "一样的标题";
    update(0, same);
    // Both devices write the same title without having seen each other. Treating that as a
    // conflict would add a third title to the list checked below.
    update(1, same);
    settle();
    EXPECT_EQ(titles(1), (std::vector<std::string>{"一样的标题", "这台的标题 (冲突副本)"}));
}

TEST_F(Sync, AnEditConcurrentWithADeletionKeepsTheWholeEntry) {
    Json made = create(0, "标题", "很长的内容");
    settle();
    group.ok(0, "delete_entry", {{"id", made["id"]}});
    Json edited = made;
    edited["title"] = "删除时另一台在改";
    // Device 1 has not seen the deletion, so the edit and the deletion are concurrent, and the
    // edit is expected to win whatever the two stamps say.
    update(1, edited);
    settle();
    const Json kept = entry(0, made["id"]);
    ASSERT_FALSE(kept.is_null());
    EXPECT_EQ(kept["title"], "删除时另一台在改");
    // Only the title was edited, yet the content must come back as well: the deletion gives way
    // for the whole entry, not just for the field that was written.
    EXPECT_EQ(kept["content"], "很长的内容");
    EXPECT_EQ(group.sorted_entries(0), group.sorted_entries(1));

    // A deletion made after seeing every edit removes it everywhere, for good.
    group.ok(1, "delete_entry", {{"id", made["id"]}});
    settle();
    EXPECT_TRUE(entry(0, made["id"]).is_null());
    EXPECT_EQ(group.sorted_entries(0), Json::array());
}

TEST_F(Sync, ADevicesOwnEditsBeforeItsDeletionStayWhenAConcurrentEditKeepsTheEntry) {
    const Json made = create(0, "标题", "原来的内容");
    settle();
    Json content = made;
    content["content"] = "另一台改了内容";
    update(0, content);
    group.advance_clocks(1000, -1);
    // Device 1 has not seen that: it changes the mood, and deletes the entry before any sync.
    Json mood = made;
    mood["mood"] = "😢";
    update(1, mood);
    group.advance_clocks(1000, -1);
    // By the clock the deletion is the last of the three writes: content on device 0, then mood,
    // then deletion on device 1. It still loses, because what counts is what the deleting device
    // had seen, and it had not seen the new content.
    group.ok(1, "delete_entry", {{"id", made["id"]}});
    settle();
    for (std::size_t device = 0; device < 2; ++device) {
        const Json kept = entry(device, made["id"]);
        ASSERT_FALSE(kept.is_null()) << "device " << device;
        EXPECT_EQ(kept["content"], "另一台改了内容");
        // The mood was never synced before the entry was deleted, so it survives only if device 1
        // sends its own earlier edit along with the deletion.
        EXPECT_EQ(kept["mood"], "😢");
    }
    EXPECT_EQ(group.sorted_entries(0), group.sorted_entries(1));
}

TEST_F(Sync, StoppingAndJoiningAgainTakesTheFolderNewerEditsAndDeletions) {
    const Json x = create(0, "v1");
    const Json y = create(0, "Y");
    const Json z = create(0, "Z", "离开前");
    settle();
    group.stop(1);
    group.advance_clocks(60'000, -1);
    Json newer = x;
    newer["title"] = "v2";
    update(0, newer);
    group.ok(0, "delete_entry", {{"id", y["id"]}});
    // The newer title and the deletion must be in the folder before device 1 returns, still
    // holding v1 and Y from before it left.
    group.ok(0, "sync_now");
    // While away, device 1 changes an entry nobody else touched: that edit is a change of its own.
    group.advance_clocks(60'000, -1);
    Json away = entry(1, z["id"]);
    away["content"] = "离开时改的";
    update(1, away);
    group.advance_clocks(60'000, -1);
    group.join(1);
    settle();
    for (std::size_t device = 0; device < 2; ++device) {
        SCOPED_TRACE("device " + std::to_string(device));
        // Y is missing and v1 became v2: on joining again, the values device 1 kept from before
        // are not taken for new writes. Only Z, which it really changed while away, goes out from
        // it.
        EXPECT_EQ(titles(device), (std::vector<std::string>{"Z", "v2"}));
        EXPECT_EQ(entry(device, z["id"])["content"], "离开时改的");
    }
    EXPECT_EQ(group.sorted_export(0), group.sorted_export(1));
}

TEST_F(Sync, ADeviceOfflineThroughCompactionsCatchesUpAndCannotBringADeletionBack) {
    Json old = create(0, "旧日记");
    settle();
    group.ok(0, "delete_entry", {{"id", old["id"]}});
    // Only device 0 syncs in this loop and nothing is delivered to device 1, which therefore
    // misses the deletion and all twelve new entries, along with the change files that first
    // carried them.
    for (int day = 0; day < 12; ++day) {
        create(0, "第" + std::to_string(day) + "天");
        group.advance_clocks(60'000, -1);
        group.ok(0, "sync_now");
    }
    // Device 0 compacted its folder: its early change files are gone, a snapshot holds them.
    const auto files = sync_files(group.device_folder(0, 0));
    // The deletion and twelve entries went out over twelve passes, so without compaction there
    // would be far more than four files.
    EXPECT_LE(files.size(), 4U);
    EXPECT_TRUE(std::ranges::any_of(
        files, [](const std::string& name) { return name.ends_with(".snapshot"); }));
    // What it remembers of its own files goes with them.
    EXPECT_EQ(group.app(0).rows("SELECT COUNT(*) FROM sync_written"),
              std::vector<std::string>{std::to_string(files.size())});

    Json stale = entry(1, old["id"]);
    stale["content"] = "离线时看过，没改";
    settle();
    // Twelve entries, one for each round of the loop. The deleted one is not a thirteenth, so the
    // snapshot still carries the deletion for a device that never saw the change file.
    EXPECT_EQ(group.sorted_entries(1).size(), 12U);
    EXPECT_TRUE(entry(1, old["id"]).is_null());
    EXPECT_EQ(group.sorted_entries(0), group.sorted_entries(1));
}

TEST_F(Sync, DamagedForeignAndLeftBehindFilesAreSkippedAndTriedAgain) {
    create(1, "第一篇");
    group.ok(1, "sync_now");
    create(1, "第二篇");
    group.ok(1, "sync_now");
    group.deliver(0, random, Delivery::Everything);
    const fs::path first = group.device_folder(0, 1) / "0000000002.change";
    const std::string bytes = read_bytes(first);
    std::string damaged = bytes;
    // One flipped bit in the middle leaves the name and length as they were, so only a check of
    // the contents can notice it.
    damaged[damaged.size() / 2] ^= 0x01;
    write_bytes(first, damaged);
    // A file of another diary, under a name that could be this one's.
    DeviceGroup other(1, 9);
    other.ok(0, "create_entry", {{"req", {{"title", "别人的"}, {"content", "c"}}}});
    other.ok(0, "sync_now");
    const fs::path foreign_folder =
        group.folder(0) / "quillnest-sync" / "devices" / other.device_id(0);
    fs::create_directories(foreign_folder);
    for (const auto& name : sync_files(other.device_folder(0, 0))) {
        // The files keep their names and lie under a device id of their own, so nothing in the
        // path gives them away; they have to fail when they are read with this diary's key.
        fs::copy_file(other.device_folder(0, 0) / name, foreign_folder / name);
    }
    for (const char* junk :
         {"0000000009.change.tmp", ".0000000009.change.tmp", "~0000000009.change",
          "0000000009.sync-conflict-20261217-000000-ABC.change",
          "0000000009 (conflicted copy 2026-12-17).change"}) {
        // Leftovers of unfinished writes and copies renamed by folder-syncing programs. They hold
        // no sync data, and none of them may be applied or reported.
        write_bytes(group.device_folder(0, 1) / junk, "junk");
    }

    const Json counts = group.ok(0, "sync_now");
    EXPECT_EQ(counts["received"], 1);
    EXPECT_EQ(titles(0), std::vector<std::string>{"第一篇"});
    const Json problems = group.ok(0, "get_sync")["problems"];
    // One problem for the damaged file and one for the foreign diary. The five junk names add
    // nothing.
    ASSERT_EQ(problems.size(), 2U) << problems.dump();
    EXPECT_TRUE(problems[0].get<std::string>().starts_with("已跳过无法读取的同步文件 "));

    // With the whole bytes back, the very next pass takes the entry in. A file that failed must
    // therefore not be remembered as read, or its contents would be lost to this device for good.
    write_bytes(first, bytes);
    EXPECT_EQ(group.ok(0, "sync_now")["received"], 1);
    EXPECT_EQ(titles(0), (std::vector<std::string>{"第一篇", "第二篇"}));
    EXPECT_EQ(group.ok(0, "get_sync")["problems"].size(), 1U);
}

TEST_F(Sync, AMissingOrEmptiedFolderDeletesNothing) {
    create(0, "留着");
    create(1, "也留着");
    settle();
    const Json before = group.sorted_entries(0);
    // The folder of another device vanishing from this copy says nothing about its entries.
    // Deletions come only as records, never from a file that is absent.
    fs::remove_all(group.device_folder(0, 1));
    EXPECT_EQ(group.ok(0, "sync_now"), no_counts());
    EXPECT_EQ(group.sorted_entries(0), before);

    fs::remove_all(group.folder(0) / "quillnest-sync");
    // With the sync data gone the pass is refused and does not start an empty set of its own. The
    // reason stays readable in the status afterwards, as the check on the problems shows.
    EXPECT_EQ(group.app(0).call("sync_now"), rejected("同步文件夹不可用: 找不到同步数据"));
    EXPECT_EQ(group.sorted_entries(0), before);
    EXPECT_EQ(group.ok(0, "get_sync")["problems"],
              Json::array({"同步文件夹不可用: 找不到同步数据"}));

    fs::remove_all(group.folder(1));
    // When the folder itself is missing, the message differs from the one for a folder that merely
    // holds no sync data.
    EXPECT_EQ(group.app(1).call("sync_now"), rejected("同步文件夹不可用: 文件夹不存在"));
    EXPECT_EQ(group.sorted_entries(1), before);
}

TEST_F(Sync, TheFolderRevealsNoTitleContentOrTag) {
    group.ok(0, "create_entry",
             {{"req",
               {{"title", "秘密标题ALPHA"},
                {"content", "秘密内容BRAVO"},
                {"tags", "秘密标签CHARLIE"}}}});
    group.ok(0, "set_encryption", {{"enabled", true}});
    group.ok(0, "create_entry", {{"req", {{"title", "加密后DELTA"}, {"content", "加密后ECHO"}}}});
    settle();
    // More rounds give the folder files from different stages, written both before and after the
    // local diary was encrypted.
    for (int day = 0; day < 5; ++day) {
        group.advance_clocks(60'000, -1);
        create(0, "再写FOXTROT");
        settle();
    }
    std::size_t scanned = 0;
    for (std::size_t device = 0; device < 2; ++device) {
        for (const auto& item : fs::recursive_directory_iterator(group.folder(device))) {
            if (!item.is_regular_file()) {
                continue;
            }
            ++scanned;
            const std::string bytes = read_bytes(item.path());
            for (const char* marker :
                 {"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT", "秘密", "加密后"}) {
                // The search runs over raw file bytes, and the Chinese markers are UTF-8 just as
                // the entries are, so any text stored in the clear would match.
                EXPECT_EQ(bytes.find(marker), std::string::npos) << item.path() << " " << marker;
            }
        }
    }
    // A scan that found no files would pass every check above, so a minimum is required.
    EXPECT_GE(scanned, 4U);
    // The local sync tables hold ids and stamps, never the text, which stays sealed.
    const auto found = group.app(0).rows(
        "SELECT instr(state, CAST('秘密' AS BLOB)) + instr(state, CAST('加密后' AS BLOB)) FROM "
        "sync_entries");
    // all_of is true for an empty list, so the rows must exist before the next check means
    // anything. Each row adds two instr results, and instr gives 0 for no match, so a sum of 0
    // means neither marker is in the state.
    EXPECT_FALSE(found.empty());
    EXPECT_TRUE(std::ranges::all_of(found, [](const std::string& at) { return at == "0"; }));
    // Two entries made by hand and five from the loop: the text hidden in the folder still arrives
    // readable on the other device.
    EXPECT_EQ(titles(1).size(), 7U);
}

TEST_F(Sync, ACopiedDiaryTakesANewDeviceIdAndLosesNothing) {
    create(0, "复制之前");
    settle();
    // The data directory of device 0 copied onto a third machine, which syncs on its own.
    TestApp copy(cheap_argon2_cost, fast_temp_directory());
    // The restart comes before the database file is copied and leaves the diary locked, which is
    // why both it and the copy are unlocked again below.
    group.app(0).restart();
    copy.replace_database(group.app(0).database_path());
    ASSERT_EQ(group.app(0).call("unlock", {{"password", "主密码0"}}), resolved("null"));
    copy.clock().set_now(group.app(0).clock().now() + 5s);
    ASSERT_EQ(copy.call("unlock", {{"password", "主密码0"}}), resolved("null"));
    const std::string old_id = group.device_id(0);

    create(0, "原机器写的");
    group.ok(0, "sync_now");
    // The copy syncs through the same folder as device 0, where it finds in its own device
    // folder a file it did not write.
    ASSERT_EQ(
        copy.call("create_entry", {{"req", {{"title", "副本写的"}, {"content", "c"}}}}).outcome,
        Reply::Outcome::Resolved);
    const auto written_before = sync_files(group.device_folder(0, 0));
    ASSERT_EQ(copy.call("sync_now").outcome, Reply::Outcome::Resolved);
    const Json status = Json::parse(copy.call("get_sync").payload);
    EXPECT_NE(status["device_id"], old_id);
    // The copy has to notice the foreign file before writing anything. Two machines writing under
    // one id would mix their files in one device folder, so the copy's entry must not show up
    // here.
    EXPECT_EQ(sync_files(group.device_folder(0, 0)), written_before);
    group.ok(0, "sync_now");
    EXPECT_EQ(titles(0), (std::vector<std::string>{"副本写的", "原机器写的", "复制之前"}));
    const Json copied = Json::parse(copy.call("get_entries").payload);
    EXPECT_EQ(copied.size(), 3U);
}

TEST_F(Sync, ARestoredBackupTakesANewIdAndBringsBackWhatIsNewer) {
    create(0, "备份之前");
    settle();
    const std::string backup = group.ok(0, "create_backup")["name"];
    create(0, "备份之后");
    group.ok(0, "sync_now");
    ASSERT_EQ(group.app(0).call("restore_backup", {{"name", backup}}), resolved("null"));
    ASSERT_EQ(group.app(0).call("unlock", {{"password", "主密码0"}}), resolved("null"));
    EXPECT_EQ(titles(0), std::vector<std::string>{"备份之前"});
    // Nothing was delivered to device 1 since the backup, so the later entry exists only in the
    // file device 0 wrote itself. It comes back only if the restored diary reads its former files
    // as another device's.
    group.ok(0, "sync_now");
    EXPECT_EQ(titles(0), (std::vector<std::string>{"备份之前", "备份之后"}));
    settle();
    EXPECT_EQ(group.sorted_entries(0), group.sorted_entries(1));
}

// After a restore the folder's version of each template it knows stands, its deletion too, and
// one deleted here before the first pass is deleted everywhere.
TEST_F(Sync, ARestoredBackupsTemplatesMeetTheFolderAsEntriesDo) {
    const auto save = [&](const char* name) {
        return group.ok(
            0, "save_template",
            {{"template",
              {{"name", name}, {"title", ""}, {"content", ""}, {"is_default", false}}}});
    };
    const Json kept = save("留下");
    const Json deleted_there = save("那边删");
    const Json deleted_here = save("这边删");
    settle();
    const std::string backup = group.ok(0, "create_backup")["name"];
    group.ok(1, "delete_template", {{"id", deleted_there["id"]}});
    settle();
    ASSERT_EQ(group.app(0).call("restore_backup", {{"name", backup}}), resolved("null"));
    ASSERT_EQ(group.app(0).call("unlock", {{"password", "主密码0"}}), resolved("null"));
    group.follow_id(0);
    EXPECT_EQ(group.ok(0, "get_templates").size(), 3U);
    group.ok(0, "delete_template", {{"id", deleted_here["id"]}});
    settle();
    for (const std::size_t device : {0U, 1U}) {
        std::vector<std::string> names;
        for (const Json& held : group.ok(device, "get_templates")) {
            names.push_back(held["name"]);
        }
        EXPECT_EQ(names, std::vector<std::string>{"留下"}) << "device " << device;
    }
    static_cast<void>(kept);
}

TEST_F(Sync, StoppingAndWipingLeaveTheFolderAndTheOtherDevicesAlone) {
    create(0, "一篇");
    settle();
    const auto snapshot_of = [&] {
        std::vector<std::string> names;
        for (const auto& item : fs::recursive_directory_iterator(group.folder(0))) {
            names.push_back(item.path().string());
        }
        std::ranges::sort(names);
        return names;
    };
    // The comparison is by path, so it notices files added, removed or renamed.
    const auto before = snapshot_of();
    ASSERT_EQ(group.app(0).call("set_sync_folder", {{"folder", nullptr}}), resolved("null"));
    EXPECT_FALSE(group.ok(0, "get_sync")["enabled"]);
    EXPECT_EQ(group.app(0).call("sync_now"), rejected("同步未开启"));
    // The entries' stamps stay for joining again; the folder and the key are forgotten.
    EXPECT_EQ(group.app(0).rows("SELECT folder || sync_key FROM sync_config"),
              std::vector<std::string>{""});
    EXPECT_EQ(snapshot_of(), before);

    // Wiping removes the sync tables themselves, while stopping above keeps them and empties only
    // the folder and the key.
    ASSERT_EQ(group.app(1).call("wipe_all_data"), resolved("null"));
    EXPECT_EQ(group.app(1).rows("SELECT name FROM sqlite_schema WHERE name LIKE 'sync%'"),
              std::vector<std::string>{});
    EXPECT_EQ(snapshot_of(), before);
}

TEST_F(Sync, ANewMasterPasswordAndAnImportKeepSyncing) {
    // The sync key has to stay readable under the new master password, or the settle below would
    // fail.
    ASSERT_EQ(group.app(0).call("setup_master_password", {{"password", "新的主密码"}}),
              resolved("null"));
    const Json document = {{"diary_entries",
                            {{{"id", "7b0c6a9e-1d2f-4a3b-8c4d-5e6f7a8b9c0d"},
                              {"title", "导入的"},
                              {"content", "c"},
                              {"mood", "😊"},
                              {"weather", "☀️"},
                              {"tags", ""},
                              {"date", "2020-01-01"},
                              {"created_at", "2020-01-01T00:00:00+00:00"},
                              {"updated_at", "2020-01-01T00:00:00+00:00"}}}}};
    group.ok(0, "import_data", {{"json", document.dump()}});
    settle();
    EXPECT_EQ(titles(1), std::vector<std::string>{"导入的"});
    // The other device shows the creation time from the imported document, not the time of the
    // import or of the sync.
    EXPECT_EQ(entry(1, "7b0c6a9e-1d2f-4a3b-8c4d-5e6f7a8b9c0d")["created_at"],
              "2020-01-01T00:00:00+00:00");
}

TEST_F(Sync, AClockFarAheadIsReportedAndTheOtherClockFollowsIt) {
    group.app(1).clock().set_now(group.app(1).clock().now() + 2h);
    Json made = create(1, "来自未来");
    sync(1);
    sync(0);
    // The two hours by which device 1's clock was moved appear as 120 minutes. Its entry is still
    // accepted, unlike the one in the next test.
    EXPECT_EQ(group.ok(0, "get_sync")["problems"],
              Json::array({"设备「" + group.ok(1, "get_sync")["device_name"].get<std::string>() +
                           "」的时钟比本机快约 120 分钟"}));
    // A later edit here still wins over the earlier one there, though this clock is behind.
    made["title"] = "这里后来改的";
    // By its own wall clock device 0 writes this almost two hours before device 1's entry. It wins
    // because a device stamps its writes after the latest stamp it has taken in.
    update(0, made);
    settle();
    EXPECT_EQ(entry(1, made["id"])["title"], "这里后来改的");
}

TEST_F(Sync, AStampOutsideTheWindowIsSkippedAndNeverMovesTheClock) {
    group.app(1).clock().set_now(group.app(1).clock().now() + std::chrono::days(800));
    create(1, "两年后");
    sync(1);
    sync(0);
    EXPECT_EQ(titles(0), std::vector<std::string>{});
    const Json problems = group.ok(0, "get_sync")["problems"];
    EXPECT_TRUE(std::ranges::any_of(problems, [](const Json& problem) {
        return problem.get<std::string>().find("条无效同步记录（时间超出范围）") !=
               std::string::npos;
    })) << problems;
    // This clock stayed where it was: a write here now still stamps today.
    const auto clock_ms = std::stoll(group.app(0).rows("SELECT clock_ms FROM sync_config").at(0));
    // Had the skipped stamp been taken in, the stored clock would be 800 days ahead, about
    // 69,120,000,000 ms, against the 60,000 ms allowed here.
    EXPECT_LT(clock_ms, wall_ms(group.app(0).clock().now()) + 60'000);
}

// Another program's files under the names this one writes, in another device's folder: each is
// skipped and named under 问题, none is read into memory whole, a pipe does not hold the pass, and
// the files around them still apply.
TEST_F(Sync, HostileFilesInADeviceFolderAreSkippedAndReported) {
    // 1 << 20 is 1,048,576 bytes, the 1 MB that the expected message names.
    group.app(1).state().sync_limits.largest_file = std::uint64_t{1} << 20U;
    create(0, "第一篇");
    sync(0);
    group.deliver(1, random, Delivery::Everything);
    const fs::path target = group.device_folder(1, 0);
    // A sparse file of 3 GB: reading it whole would take that much memory.
    std::ofstream(target / "0000000050.change").close();
    fs::resize_file(target / "0000000050.change", std::uintmax_t{3} << 30U);
    // Reading /dev/zero never reaches an end, so a size check alone would not help. The expected
    // message says the file could not be opened: the link is not followed.
    fs::create_symlink("/dev/zero", target / "0000000051.change");
    // Opening a pipe for reading normally waits until someone opens it for writing, which nobody
    // does here, so an ordinary open would hang the test.
    ASSERT_EQ(::mkfifo((target / "0000000052.change").c_str(), 0600), 0);
    fs::create_directory(target / "0000000053.change");
    ASSERT_EQ(group.ok(1, "sync_now")["received"], 1);
    EXPECT_EQ(titles(1), std::vector<std::string>{"第一篇"});
    const auto problems = group.ok(1, "get_sync")["problems"].get<std::vector<std::string>>();
    // Problems name a device folder by the first eight characters of its id, followed by the file
    // name.
    const std::string prefix = "已跳过无法读取的同步文件 " + group.device_id(0).substr(0, 8) + "/";
    for (const std::string& expected : std::vector<std::string>{
             prefix + "0000000050.change（文件过大，上限 1 MB）",
             prefix + "0000000051.change（无法打开）", prefix + "0000000052.change（不是普通文件）",
             prefix + "0000000053.change（不是普通文件）"}) {
        EXPECT_TRUE(std::ranges::find(problems, expected) != problems.end())
            << expected << " not in " << Json(problems);
    }
}

// A file that changes under the passes reading it, growing or replaced through a rename by a
// link, a pipe or a file too large, is applied as it stood when opened or skipped and reported:
// every pass answers, none waits on the pipe or reads past the limit.
TEST_F(Sync, AFileChangingWhilePassesReadItIsAppliedWholeOrSkipped) {
    group.app(0).state().sync_limits.compact_after_files = std::numeric_limits<std::size_t>::max();
    group.app(1).state().sync_limits.largest_file = std::uint64_t{1} << 20U;
    for (const char* title : {"一", "二", "三"}) {
        create(0, title);
        group.ok(0, "sync_now");
    }
    // Without the second file the third is read again at every pass, since the progress waits at
    // the gap.
    const fs::path from = group.device_folder(0, 0);
    const fs::path into = group.device_folder(1, 0);
    fs::create_directories(into);
    for (const char* name : {"0000000001.change", "0000000003.change"}) {
        fs::copy_file(from / name, into / name);
    }
    const fs::path target = into / "0000000003.change";
    std::string whole;
    {
        std::ifstream in(target, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::atomic<bool> done = false;
    std::thread changer([&] {
        const fs::path aside = into / ".replacement";
        for (int round = 0; !done; ++round) {
            std::error_code ignored;
            fs::remove(aside, ignored);
            switch (round % 5) {
                case 0:
                    std::ofstream(target, std::ios::binary | std::ios::app)
                        << std::string(4096, 'x');
                    continue;
                case 1:
                    fs::create_symlink("/dev/zero", aside);
                    break;
                case 2:
                    static_cast<void>(::mkfifo(aside.c_str(), 0600));
                    break;
                case 3:
                    std::ofstream(aside).close();
                    fs::resize_file(aside, std::uintmax_t{3} << 30U);
                    break;
                default:
                    std::ofstream(aside, std::ios::binary) << whole;
                    break;
            }
            fs::rename(aside, target, ignored);
        }
    });
    for (int pass = 0; pass < 40; ++pass) {
        const Reply reply = group.app(1).call("sync_now");
        ASSERT_EQ(reply.outcome, Reply::Outcome::Resolved) << reply.payload;
    }
    done = true;
    changer.join();
    // Whatever the changer left there, a pipe perhaps, goes before the file is put back.
    fs::remove(target);
    std::ofstream(target, std::ios::binary) << whole;
    group.ok(1, "sync_now");
    EXPECT_EQ(titles(1), (std::vector<std::string>{"一", "三"}));
    settle();
    EXPECT_EQ(titles(1), (std::vector<std::string>{"一", "三", "二"}));
    EXPECT_EQ(group.sorted_entries(0), group.sorted_entries(1));
}

// The answer of a command on a diary outside a device group; a rejection fails the test.
Json call(TestApp& app, std::string_view name, const Json& args = Json::object()) {
    const Reply reply = app.call(name, args);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and the test goes on.
    EXPECT_EQ(reply.outcome, Reply::Outcome::Resolved) << name << ": " << reply.payload;
    // The payload of a rejection is plain text that would not parse as JSON, so the caller gets a
    // JSON null instead of an exception.
    return Json::parse(reply.outcome == Reply::Outcome::Resolved ? reply.payload : "null");
}

// A set ignores order and merges equal titles, so it cannot show that an entry is there twice.
std::set<std::string> titles_of(TestApp& app) {
    std::set<std::string> found;
    for (const Json& entry : call(app, "get_entries")) {
        found.insert(entry["title"].get<std::string>());
    }
    return found;
}

// A join whose first pass cannot write: the diary has joined and says why its pass failed, and
// choosing the folder again goes on as the same device.
TEST(SyncJoin, AFirstPassThatFailsLeavesAJoinedDiaryThatRetriesAsTheSameDevice) {
    TestApp app(cheap_argon2_cost, fast_temp_directory());
    const TempDir folder(fast_temp_directory());
    call(app, "setup_master_password", {{"password", "pw"}});
    call(app, "create_entry", {{"req", {{"title", "等着发出"}, {"content", "内容"}}}});
    const fs::path devices = folder.path() / "quillnest-sync" / "devices";
    fs::create_directories(devices.parent_path());
    // Where the device folders go stands a file.
    std::ofstream(devices) << "不是文件夹";
    const Json join = {{"folder", folder.path().string()}, {"password", "同步"}};
    // The join counts as done although its first pass failed. The failure is found in the status,
    // where the unsent entry also stays pending.
    EXPECT_EQ(app.call("set_sync_folder", join), resolved("null"));
    const Json status = call(app, "get_sync");
    EXPECT_TRUE(status["enabled"]);
    EXPECT_FALSE(status["problems"].empty());
    EXPECT_EQ(status["pending_changes"], 1);

    fs::remove(devices);
    EXPECT_EQ(app.call("set_sync_folder", join), resolved("null"));
    const Json again = call(app, "get_sync");
    // The same call now acts as a retry. A new id on each attempt would leave the folder with
    // devices that never come back.
    EXPECT_EQ(again["device_id"], status["device_id"]);
    EXPECT_EQ(again["problems"], Json::array());
    EXPECT_EQ(again["pending_changes"], 0);
}

// Entries a diary held before it first synced join as of when each last changed, and an entry
// last changed before the earliest stamp a device takes in still reaches the others.
TEST(SyncJoin, EntriesFromBeforeSyncingJoinAsOfTheirLastChangeHoweverOld) {
    TestApp here(cheap_argon2_cost, fast_temp_directory());
    TestApp there(cheap_argon2_cost, fast_temp_directory());
    const TempDir folder(fast_temp_directory());
    call(here, "setup_master_password", {{"password", "pw"}});
    const Json document = {{"diary_entries",
                            {{{"id", "1f0c6a9e-1d2f-4a3b-8c4d-5e6f7a8b9c0d"},
                              {"title", "一九九五年"},
                              {"content", "旧日记"},
                              {"mood", "😊"},
                              {"weather", "☀️"},
                              {"tags", ""},
                              {"date", "1995-05-01"},
                              {"created_at", "1995-05-01T08:00:00+00:00"},
                              {"updated_at", "1995-05-01T08:00:00+00:00"}}}}};
    call(here, "import_data", {{"json", document.dump()}});
    const Json join = {{"folder", folder.path().string()}, {"password", "同步"}};
    call(here, "set_sync_folder", join);
    call(there, "setup_master_password", {{"password", "另一台"}});
    call(there, "set_sync_folder", join);
    EXPECT_EQ(titles_of(there), std::set<std::string>{"一九九五年"});
    // A stamp outside the accepted window would be listed here as an invalid record, so an empty
    // list shows that the 1995 entry was not skipped.
    EXPECT_EQ(call(there, "get_sync")["problems"], Json::array());
}

// A restore brings back a diary made before syncing started: it goes on syncing as a new device,
// takes the folder's version of every entry the folder knows, and sends the rest as new.
TEST(SyncRestore, ABackupFromBeforeSyncingKeepsSyncingAndRevertsNoOtherComputer) {
    TestApp here(cheap_argon2_cost, fast_temp_directory());
    TestApp there(cheap_argon2_cost, fast_temp_directory());
    const TempDir folder(fast_temp_directory());
    const auto create = [&](TestApp& app, const std::string& title) {
        return call(app, "create_entry", {{"req", {{"title", title}, {"content", "内容"}}}});
    };
    const std::string sync_folder = folder.path().string();

    call(here, "setup_master_password", {{"password", "pw"}});
    const Json gone_before = create(here, "同步前就删了");
    Json kept = create(here, "备份时的标题");
    const std::string backup = call(here, "create_backup")["name"];
    // This deletion happens before the diary joins, so the folder never learns of the entry or of
    // its end. That is why the restored entry later counts as new and spreads to the other
    // computer.
    call(here, "delete_entry", {{"id", gone_before["id"]}});
    call(here, "set_sync_folder", {{"folder", sync_folder}, {"password", "同步"}});
    kept["title"] = "同步后改的标题";
    kept.erase("created_at");
    kept.erase("updated_at");
    call(here, "update_entry", {{"req", kept}});
    create(here, "同步后写的");
    call(here, "sync_now");
    const std::string old_id = call(here, "get_sync")["device_id"];

    call(there, "setup_master_password", {{"password", "另一台"}});
    call(there, "set_sync_folder", {{"folder", sync_folder}, {"password", "同步"}});
    create(there, "另一台写的");
    call(there, "sync_now");

    ASSERT_EQ(here.call("restore_backup", {{"name", backup}}), resolved("null"));
    call(here, "unlock", {{"password", "pw"}});
    EXPECT_EQ(titles_of(here), (std::set<std::string>{"同步前就删了", "备份时的标题"}));
    const Json status = call(here, "get_sync");
    // The backup was made before there was any sync, so the folder and the fact of having joined
    // must outlive the restore of the database.
    EXPECT_TRUE(status["enabled"]);
    EXPECT_EQ(status["folder"], sync_folder);
    EXPECT_NE(status["device_id"], old_id);

    call(here, "sync_now");
    // One title for each rule: an entry the folder never knew is sent, an edited one takes the
    // folder's newer title, and the two written after the backup come back from the folder.
    const std::set<std::string> expected{"同步前就删了", "同步后改的标题", "同步后写的",
                                         "另一台写的"};
    EXPECT_EQ(titles_of(here), expected);
    call(there, "sync_now");
    EXPECT_EQ(titles_of(there), expected);
    // A further pass finds nothing to do, so the merge does not keep sending back what it has just
    // received.
    EXPECT_EQ(call(here, "sync_now"), Json({{"sent", 0}, {"received", 0}, {"conflicts", 0}}));
}

// Entries of a backup from before syncing, deleted before the first sync after the restore: the
// deletion holds where the folder still has the version the entry showed, and gives way to an
// edit the folder made later.
TEST(SyncRestore, ADeletionBeforeTheFirstSyncAfterARestoreHoldsUnlessTheFolderEditedLater) {
    TestApp here(cheap_argon2_cost, fast_temp_directory());
    TestApp there(cheap_argon2_cost, fast_temp_directory());
    const TempDir folder(fast_temp_directory());
    call(here, "setup_master_password", {{"password", "pw"}});
    const Json unchanged =
        call(here, "create_entry", {{"req", {{"title", "没再改的"}, {"content", "内容"}}}});
    Json edited =
        call(here, "create_entry", {{"req", {{"title", "备份时的标题"}, {"content", "内容"}}}});
    const std::string backup = call(here, "create_backup")["name"];
    call(here, "set_sync_folder", {{"folder", folder.path().string()}, {"password", "同步"}});
    // The backup still has the old title, so the deletion further down is made by someone who saw
    // only that version. The other entry is the same in the backup and in the folder.
    edited["title"] = "同步后改的标题";
    edited.erase("created_at");
    edited.erase("updated_at");
    call(here, "update_entry", {{"req", edited}});
    call(here, "sync_now");

    ASSERT_EQ(here.call("restore_backup", {{"name", backup}}), resolved("null"));
    call(here, "unlock", {{"password", "pw"}});
    call(here, "delete_entry", {{"id", unchanged["id"]}});
    call(here, "delete_entry", {{"id", edited["id"]}});
    EXPECT_EQ(titles_of(here), std::set<std::string>{});
    call(here, "sync_now");
    // The unchanged entry stays deleted. The edited one returns with the folder's title, because
    // the deletion had not seen that edit.
    EXPECT_EQ(titles_of(here), std::set<std::string>{"同步后改的标题"});

    call(there, "setup_master_password", {{"password", "另一台"}});
    call(there, "set_sync_folder", {{"folder", folder.path().string()}, {"password", "同步"}});
    call(here, "sync_now");
    call(there, "sync_now");
    // The other device joins only now and does not get the unchanged entry either, so the deletion
    // reached the folder and was not just local.
    EXPECT_EQ(titles_of(there), std::set<std::string>{"同步后改的标题"});
}

TEST(SyncRestore, ABackupUnderAnotherMasterPasswordAsksToJoinAgain) {
    TestApp here(cheap_argon2_cost, fast_temp_directory());
    const TempDir folder(fast_temp_directory());
    ASSERT_EQ(here.call("setup_master_password", {{"password", "旧密码"}}), resolved("null"));
    const std::string backup = Json::parse(here.call("create_backup").payload)["name"];
    // The backup was made under the old password, but the diary joins the folder only after this
    // change. Restoring the backup then puts the old password back beside a sync key sealed under
    // the new one.
    ASSERT_EQ(here.call("setup_master_password", {{"password", "新密码"}}), resolved("null"));
    ASSERT_EQ(
        here.call("set_sync_folder", {{"folder", folder.path().string()}, {"password", "同步"}}),
        resolved("null"));
    ASSERT_EQ(here.call("restore_backup", {{"name", backup}}), resolved("null"));
    ASSERT_EQ(here.call("unlock", {{"password", "旧密码"}}), resolved("null"));
    const Reply unreadable = rejected(
        "同步数据无法读取: 同步密钥无法解开（恢复的备份用的是另一个主密码），请停止同步后重新加入");
    EXPECT_EQ(here.call("sync_now"), unreadable);
    // The master password can still change meanwhile; the key stays as unreadable as it was.
    ASSERT_EQ(here.call("setup_master_password", {{"password", "第三个密码"}}), resolved("null"));
    // Changing the password must neither fail on the unreadable key nor replace it, so the same
    // message comes back.
    EXPECT_EQ(here.call("sync_now"), unreadable);
    // Stopping works even though the key cannot be read, and joining again with the sync password
    // is the way out that the message names.
    ASSERT_EQ(here.call("set_sync_folder", {{"folder", nullptr}}), resolved("null"));
    ASSERT_EQ(
        here.call("set_sync_folder", {{"folder", folder.path().string()}, {"password", "同步"}}),
        resolved("null"));
    EXPECT_EQ(Json::parse(here.call("get_sync").payload)["problems"], Json::array());
}

}  // namespace

}  // namespace quillnest::testing
