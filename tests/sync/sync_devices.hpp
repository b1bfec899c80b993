#pragma once

#include "test_support.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace quillnest::testing {

// How the carrier between the devices' folders behaves on one delivery.
enum class Delivery {
    // Some of what is due, in any order, some files only half at first.
    Misbehaving,
    // Everything that is due, whole.
    Everything,
};

// Diaries on simulated devices, each with its own copy of the sync folder, and the carrier that
// copies each device's own files into the others' copies the way a file-sync tool would.
class DeviceGroup {
  public:
    // Device 0 starts the folder, the others join it; the diaries are unlocked and compact their
    // folders early, so that compaction happens often.
    DeviceGroup(std::size_t count, unsigned seed);

    TestApp& app(std::size_t device) { return *m_devices.at(device)->app; }
    [[nodiscard]] const std::filesystem::path& folder(std::size_t device) const;
    [[nodiscard]] std::filesystem::path device_folder(std::size_t device, std::size_t owner) const;
    std::string device_id(std::size_t device);

    // The command's answer; a rejection fails the test.
    nlohmann::json ok(std::size_t device, std::string_view name,
                      const nlohmann::json& args = nlohmann::json::object());

    // Stops syncing on `device`, and joins its folder again as a new device that had seen
    // `known` (see published).
    void stop(std::size_t device);
    void join(std::size_t device, const std::set<int>& known = {});

    // Moves every device's clock on; `skewed`, if a device, has its clock put back five minutes.
    void advance_clocks(int milliseconds, int skewed);

    // Carries files into `device`'s folder; whether anything changed there.
    bool deliver(std::size_t device, std::mt19937& random, Delivery delivery);
    // Everything the other devices wrote, delivered to `device`, then a pass there: its counts.
    nlohmann::json sync(std::size_t device, std::mt19937& random);
    // Passes on every device until none has anything left to do; whether that came.
    bool settle(std::mt19937& random);
    // Leaves the kind of files file-sync tools leave behind in `device`'s folder.
    void drop_junk(std::size_t device, std::mt19937& random);

    // What the writers of the whole files in `device`'s folder had seen when they wrote them,
    // its own files under earlier ids among them.
    std::set<int> knowledge_in_folder(std::size_t device);
    // Notes the files `device` has written since it was last asked, with what it had seen; a
    // device that took a new id (a restored diary) is followed under it.
    void published(std::size_t device, const std::set<int>& known);
    // Follows `device` under the id it has now, when that is a new one (a restored diary).
    void follow_id(std::size_t device);
    // Whether a file `device` wrote under any of its ids had seen `id`.
    [[nodiscard]] bool ever_published(std::size_t device, int id) const;

    // The device's entries and export, in id order, for comparing across devices.
    nlohmann::json sorted_entries(std::size_t device);
    nlohmann::json sorted_export(std::size_t device);
    // The device's templates in id order: each lists them in the order they reached it.
    nlohmann::json sorted_templates(std::size_t device);

  private:
    struct Device {
        std::unique_ptr<TestApp> app;
        std::unique_ptr<TempDir> folder;
        std::chrono::sys_time<std::chrono::nanoseconds> now;
    };
    struct Published {
        std::string bytes;
        std::set<int> known;
    };

    // The device folders a device has written, each under one of its ids; the last is its own now.
    [[nodiscard]] std::vector<std::filesystem::path> written_folders(std::size_t device,
                                                                     std::size_t owner) const;

    std::vector<std::unique_ptr<Device>> m_devices;
    // Every id each device has had, its id now last.
    std::vector<std::vector<std::string>> m_ids;
    // Every file ever written, by device id and name; files are never rewritten.
    std::map<std::string, Published> m_published;
};

// The names of the files this program writes that a device folder holds, in order: numbered
// files, then photos.
std::vector<std::string> sync_files(const std::filesystem::path& folder);

// A directory on a memory-backed file system when there is one, since the simulations write
// and flush many small files.
std::filesystem::path fast_temp_directory();

}  // namespace quillnest::testing
