// Photos between devices: they travel beside the entries that refer to them, sealed, in either
// order, and leave the devices and the folder once nothing refers to them.

#include "commands/photo_commands.hpp"
#include "sync_devices.hpp"
#include "test_images.hpp"

#include <gtest/gtest.h>

namespace quillnest::testing {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class PhotoSync : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { start_image_library(); }

    std::string add_photo(std::size_t device) {
        const std::string image = quadrants(160, 120, "jpeg");
        return group.ok(device, "add_photo", {{"data", image_data(image)}})["id"];
    }

    Json create(std::size_t device, const std::string& content) {
        return group.ok(device, "create_entry",
                        {{"req", {{"title", "散步"}, {"content", content}}}});
    }

    // A copy as the device's page would get it; empty when the device does not have it.
    std::string media(std::size_t device, const std::string& id, std::string_view query = "") {
        auto image = read_media(group.app(device).state(), "/media/" + id + std::string(query));
        return image ? image->bytes : std::string();
    }

    fs::path carried(std::size_t device, std::size_t owner, const std::string& id) {
        return group.device_folder(device, owner) / (id + ".photo");
    }

    // Removes from `device`'s copy of device 0's folder either its photos or its numbered files,
    // as a carrier that has delivered only part of them would have.
    void hold_back(std::size_t device, bool photos) {
        for (const auto& item : fs::directory_iterator(group.device_folder(device, 0))) {
            if (item.path().extension() == ".photo" ? photos : !photos) {
                fs::remove(item.path());
            }
        }
    }

    static std::string reference(const std::string& id) { return "![小路](media:" + id + ")"; }

    DeviceGroup group{2, 11};
    std::mt19937 random{11};
};

TEST_F(PhotoSync, APhotoTravelsSealedWithItsEntryAndLeavesWhenNoEntryRefersToIt) {
    const std::string id = add_photo(0);
    Json entry = create(0, "今天\n\n" + reference(id));
    ASSERT_TRUE(group.settle(random));

    ASSERT_FALSE(media(1, id).empty());
    EXPECT_EQ(media(1, id), media(0, id));
    EXPECT_EQ(media(1, id, "?thumb"), media(0, id, "?thumb"));
    // Written once, by the device that added it, and never in the clear.
    EXPECT_TRUE(fs::exists(carried(0, 0, id)));
    EXPECT_FALSE(fs::exists(carried(1, 1, id)));
    const std::string display = media(0, id);
    const std::string run = display.substr(display.size() / 2, 48);
    for (std::size_t device = 0; device < 2; ++device) {
        for (const auto& item : fs::recursive_directory_iterator(group.folder(device))) {
            if (item.is_regular_file()) {
                EXPECT_EQ(read_bytes(item.path()).find(run), std::string::npos) << item.path();
            }
        }
    }

    entry.erase("created_at");
    entry.erase("updated_at");
    entry["content"] = "今天没有照片";
    group.ok(1, "update_entry", {{"req", entry}});
    ASSERT_TRUE(group.settle(random));
    EXPECT_TRUE(media(0, id).empty());
    EXPECT_TRUE(media(1, id).empty());

    // The next snapshot of the device that carried it compacts it away, everywhere.
    for (int day = 0; day < 5; ++day) {
        group.advance_clocks(60'000, -1);
        create(0, "又一天");
        ASSERT_TRUE(group.settle(random));
    }
    EXPECT_FALSE(fs::exists(carried(0, 0, id)));
    EXPECT_FALSE(fs::exists(carried(1, 0, id)));
    EXPECT_TRUE(group.ok(1, "get_sync")["problems"].empty());
}

class PhotoOrder : public PhotoSync, public ::testing::WithParamInterface<bool> {};

TEST_P(PhotoOrder, APhotoMayArriveBeforeOrAfterItsEntry) {
    const bool photo_first = GetParam();
    const std::string id = add_photo(0);
    create(0, reference(id));
    group.ok(0, "sync_now");

    group.deliver(1, random, Delivery::Everything);
    hold_back(1, !photo_first);
    group.ok(1, "sync_now");
    EXPECT_EQ(group.sorted_entries(1).size(), photo_first ? 0U : 1U);
    EXPECT_TRUE(media(1, id).empty());
    // Unlocking collects photos no entry refers to; none is here yet to be taken for one.
    group.ok(1, "lock");
    group.ok(1, "unlock", {{"password", "主密码1"}});

    group.deliver(1, random, Delivery::Everything);
    group.ok(1, "sync_now");
    EXPECT_EQ(media(1, id), media(0, id));
    group.ok(1, "lock");
    group.ok(1, "unlock", {{"password", "主密码1"}});
    EXPECT_EQ(media(1, id), media(0, id));
    EXPECT_TRUE(group.ok(1, "get_sync")["problems"].empty());
}

INSTANTIATE_TEST_SUITE_P(Either, PhotoOrder, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "PhotoFirst" : "EntryFirst"; });

TEST_F(PhotoSync, ASealedDiaryStoresWhatArrivesSealedAndADamagedPhotoWaitsForAWholeOne) {
    group.ok(1, "set_encryption", {{"enabled", true}});
    const std::string from_plain = add_photo(0);
    const std::string from_sealed = add_photo(1);
    create(0, reference(from_plain));
    create(1, reference(from_sealed));
    group.ok(0, "sync_now");

    // A photo file cut short by the carrier does not open: it is named and tried again.
    group.deliver(1, random, Delivery::Everything);
    const fs::path damaged = carried(1, 0, from_plain);
    const std::string whole = read_bytes(damaged);
    write_bytes(damaged, whole.substr(0, whole.size() / 2));
    group.ok(1, "sync_now");
    EXPECT_TRUE(media(1, from_plain).empty());
    const Json problems = group.ok(1, "get_sync")["problems"];
    ASSERT_EQ(problems.size(), 1U);
    EXPECT_NE(problems[0].get<std::string>().find(from_plain + ".photo（"), std::string::npos)
        << problems;

    ASSERT_TRUE(group.settle(random));
    EXPECT_EQ(media(1, from_plain), media(0, from_plain));
    EXPECT_EQ(media(0, from_sealed), media(1, from_sealed));
    EXPECT_EQ(read_bytes(group.app(1).state().photos.folder() / from_plain).substr(0, 4), "QNP1");
    EXPECT_NE(read_bytes(group.app(0).state().photos.folder() / from_sealed).substr(0, 4), "QNP1");
    EXPECT_TRUE(group.ok(1, "get_sync")["problems"].empty());
}

}  // namespace

}  // namespace quillnest::testing
