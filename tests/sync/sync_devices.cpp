/*
 * Runs several diaries side by side, each with its own copy of the sync folder, and plays the
 * file-sync tool that moves files between the copies. Commands reach a diary through ok, which
 * turns a rejection into a test failure. deliver compares the writer's folder with the receiver's
 * copy and carries over the differences, and sync and settle build on it. m_ids remembers the
 * folders each device has written under, and m_published pairs a file's bytes with what its writer
 * had seen, so knowledge can later be read back from the files present. Those answers cover only
 * files noted by published, so it has to be called after a device writes.
 */
#include "sync_devices.hpp"

#include "sync/sync_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quillnest::testing {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* sync_password = "同步密码";

fs::path devices_root(const fs::path& folder) {
    return folder / "quillnest-sync" / "devices";
}

// The files of one device folder this program writes, by name.
std::map<std::string, fs::path> sync_files_in(const fs::path& folder) {
    std::map<std::string, fs::path> files;
    std::error_code ignored;
    // A folder that does not exist yet gives an empty map, which deliver relies on for targets
    // nothing has reached.
    for (const auto& item : fs::directory_iterator(folder, ignored)) {
        const std::string name = item.path().filename().string();
        if (!left_behind(name) && (parse_file_name(name) || parse_photo_file_name(name))) {
            files.emplace(name, item.path());
        }
    }
    return files;
}

// A missing file reads as empty, so a file with content that has not arrived compares as different
// and becomes due.
std::string bytes_or_empty(const fs::path& file) {
    std::error_code ignored;
    return fs::exists(file, ignored) ? read_bytes(file) : std::string();
}

// Ids compare as text, so "10" sorts before "9"; all that matters is that every device gives the
// same order.
void sort_by_id(Json& entries) {
    std::sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) {
        return a["id"].get<std::string>() < b["id"].get<std::string>();
    });
}

}  // namespace

std::vector<std::string> sync_files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& [name, path] : sync_files_in(folder)) {
        names.push_back(name);
    }
    return names;
}

fs::path fast_temp_directory() {
    std::error_code ignored;
    return fs::is_directory("/dev/shm", ignored) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// All devices start at the same instant, shifted by the seed: seed 2345 gives 06:00:00.345.
DeviceGroup::DeviceGroup(std::size_t count, unsigned seed) {
    const auto start = std::chrono::sys_days(std::chrono::year_month_day(
                           std::chrono::year(2026), std::chrono::month(12), std::chrono::day(17))) +
                       std::chrono::hours(6) + std::chrono::milliseconds(seed % 1000);
    for (std::size_t device = 0; device < count; ++device) {
        auto entry = std::make_unique<Device>();
        entry->app = std::make_unique<TestApp>(cheap_argon2_cost, fast_temp_directory());
        entry->folder = std::make_unique<TempDir>(fast_temp_directory());
        entry->now = start;
        entry->app->clock().set_now(start);
        entry->app->clock().set_today(
            std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(start)));
        entry->app->state().sync_limits.compact_after_files = 4;
        // The device must be in the list before the first command, since ok finds it there.
        m_devices.push_back(std::move(entry));
        ok(device, "setup_master_password", {{"password", "主密码" + std::to_string(device)}});
    }
    for (std::size_t device = 0; device < count; ++device) {
        // Device 0 joins first, which puts diary.json in its folder; the others need a copy before
        // they join. This is the only place it is carried, as deliver handles device folders
        // alone.
        if (device > 0) {
            fs::create_directories(folder(device) / "quillnest-sync");
            fs::copy_file(folder(0) / "quillnest-sync" / "diary.json",
                          folder(device) / "quillnest-sync" / "diary.json");
        }
        m_ids.emplace_back();
        join(device);
    }
}

void DeviceGroup::stop(std::size_t device) {
    ok(device, "set_sync_folder", {{"folder", nullptr}});
}

void DeviceGroup::join(std::size_t device, const std::set<int>& known) {
    ok(device, "set_sync_folder",
       {{"folder", folder(device).string()}, {"password", sync_password}});
    // The id is read only after the folder is set, and must be stored before published, which
    // looks at the last id.
    m_ids.at(device).push_back(ok(device, "get_sync")["device_id"].get<std::string>());
    published(device, known);
}

// Both sides of a delivery walk the same id list, so equal positions in two results mean the same
// device id.
std::vector<fs::path> DeviceGroup::written_folders(std::size_t device, std::size_t owner) const {
    std::vector<fs::path> folders;
    for (const std::string& id : m_ids.at(owner)) {
        folders.push_back(devices_root(folder(device)) / id);
    }
    return folders;
}

Json DeviceGroup::sync(std::size_t device, std::mt19937& random) {
    deliver(device, random, Delivery::Everything);
    return ok(device, "sync_now");
}

bool DeviceGroup::settle(std::mt19937& random) {
    const Json quiet_counts = {{"sent", 0}, {"received", 0}, {"conflicts", 0}};
    for (int round = 0; round < 8; ++round) {
        bool quiet = true;
        for (std::size_t device = 0; device < m_devices.size(); ++device) {
            // The sync call stands left of the && so that every device still gets its pass after
            // one was busy. A whole round must be quiet, because a later device may write
            // something an earlier one has yet to receive.
            quiet = sync(device, random) == quiet_counts && quiet;
        }
        if (quiet) {
            return true;
        }
    }
    return false;
}

const fs::path& DeviceGroup::folder(std::size_t device) const {
    return m_devices.at(device)->folder->path();
}

fs::path DeviceGroup::device_folder(std::size_t device, std::size_t owner) const {
    return devices_root(folder(device)) / m_ids.at(owner).back();
}

std::string DeviceGroup::device_id(std::size_t device) {
    return ok(device, "get_sync")["device_id"].get<std::string>();
}

Json DeviceGroup::ok(std::size_t device, std::string_view name, const Json& args) {
    const Reply reply = app(device).call(name, args);
    if (reply.outcome != Reply::Outcome::Resolved) {
        // The failure does not stop the test; the caller gets null, and reading a string out of
        // that throws.
        ADD_FAILURE() << "device " << device << " " << name << ": " << reply.payload;
        return nullptr;
    }
    return Json::parse(reply.payload);
}

void DeviceGroup::advance_clocks(int milliseconds, int skewed) {
    for (std::size_t device = 0; device < m_devices.size(); ++device) {
        Device& entry = *m_devices.at(device);
        entry.now += std::chrono::milliseconds(milliseconds);
        if (static_cast<int>(device) == skewed) {
            // The setback is kept in now, so the device stays behind in later rounds: advancing
            // 1000 ms while skewed moves it back 299 seconds net.
            entry.now -= std::chrono::minutes(5);
        }
        entry.app->clock().set_now(entry.now);
    }
}

bool DeviceGroup::deliver(std::size_t device, std::mt19937& random, Delivery delivery) {
    std::vector<std::function<void()>> steps;
    bool changed = false;
    const auto chance = [&](int percent) {
        return delivery == Delivery::Everything ||
               std::uniform_int_distribution(0, 99)(random) < percent;
    };
    for (std::size_t owner = 0; owner < m_devices.size(); ++owner) {
        if (owner == device) {
            continue;
        }
        // Files come only from the owner's own folder, never from a third device's copy.
        const auto sources = written_folders(owner, owner);
        const auto targets = written_folders(device, owner);
        for (std::size_t place = 0; place < sources.size(); ++place) {
            const fs::path& target = targets.at(place);
            const auto live = sync_files_in(sources.at(place));
            for (const auto& [name, source] : live) {
                const std::string bytes = read_bytes(source);
                if (bytes_or_empty(target / name) == bytes) {
                    continue;
                }
                // Only a file not there yet can arrive cut short, one time in five: 201 bytes
                // arrive as 100. The next delivery finds different bytes at an existing target, so
                // the file is due again and goes whole.
                const bool half = delivery == Delivery::Misbehaving && !fs::exists(target / name) &&
                                  std::uniform_int_distribution(0, 4)(random) == 0;
                // Target, name and bytes are captured by value because the step runs after these
                // loops have ended.
                steps.emplace_back([&, target, name, bytes, half] {
                    fs::create_directories(target);
                    write_bytes(target / name, half ? bytes.substr(0, bytes.size() / 2) : bytes);
                    changed = true;
                });
            }
            for (const auto& [name, path] : sync_files_in(target)) {
                // Files the owner has removed are removed here too, as separate steps, so a
                // removal may land before the files that replace it.
                if (!live.contains(name)) {
                    steps.emplace_back([&, path] {
                        fs::remove(path);
                        changed = true;
                    });
                }
            }
        }
    }
    std::ranges::shuffle(steps, random);
    for (const auto& step : steps) {
        // When misbehaving, a skipped step is not remembered; the next delivery finds the same
        // difference again.
        if (chance(50)) {
            step();
        }
    }
    return changed;
}

void DeviceGroup::drop_junk(std::size_t device, std::mt19937& random) {
    static const std::array<std::string, 6> names{
        ".syncthing.0000000002.change.tmp",
        "~0000000003.change",
        "0000000004.change.tmp",
        "0000000005.sync-conflict-20261217-061500-ABCDEFG.change",
        "0000000006 (conflicted copy 2026-12-17).change",
        ".0000000007.snapshot.tmp"};
    // The owner may be the device itself, so junk can land in its own current folder too.
    const std::size_t owner =
        std::uniform_int_distribution<std::size_t>(0, m_devices.size() - 1)(random);
    const fs::path target = device_folder(device, owner);
    fs::create_directories(target);
    const std::size_t which =
        std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random);
    write_bytes(target / names.at(which), random_bytes(200, static_cast<unsigned>(which)));
}

std::set<int> DeviceGroup::knowledge_in_folder(std::size_t device) {
    std::set<int> known;
    for (std::size_t owner = 0; owner < m_devices.size(); ++owner) {
        std::vector<fs::path> folders = written_folders(device, owner);
        if (owner == device) {
            // The last folder is the one the device writes now, so only those under earlier ids
            // count.
            folders.pop_back();
        }
        for (const fs::path& written : folders) {
            for (const auto& [name, path] : sync_files_in(written)) {
                const auto found = m_published.find(written.filename().string() + "/" + name);
                // The bytes must match the record, so a half-carried file adds nothing.
                if (found != m_published.end() && read_bytes(path) == found->second.bytes) {
                    known.insert(found->second.known.begin(), found->second.known.end());
                }
            }
        }
    }
    return known;
}

void DeviceGroup::follow_id(std::size_t device) {
    const std::string id = device_id(device);
    // An empty id is ignored, which keeps the last known one in use.
    if (!id.empty() && id != m_ids.at(device).back()) {
        m_ids.at(device).push_back(id);
    }
}

void DeviceGroup::published(std::size_t device, const std::set<int>& known) {
    follow_id(device);
    for (const auto& [name, path] : sync_files_in(device_folder(device, device))) {
        // A file already noted keeps its first record. If one was noted with {1}, a later call
        // with {1, 2} gives the larger set only to files new since then.
        m_published.try_emplace(m_ids.at(device).back() + "/" + name,
                                Published{.bytes = read_bytes(path), .known = known});
    }
}

// Records are never dropped, so a file since removed from the folder still counts.
bool DeviceGroup::ever_published(std::size_t device, int id) const {
    return std::ranges::any_of(m_ids.at(device), [&](const std::string& device_id) {
        const std::string prefix = device_id + "/";
        return std::ranges::any_of(m_published, [&](const auto& file) {
            return file.first.starts_with(prefix) && file.second.known.contains(id);
        });
    });
}

Json DeviceGroup::sorted_entries(std::size_t device) {
    Json entries = ok(device, "get_entries");
    sort_by_id(entries);
    return entries;
}

Json DeviceGroup::sorted_templates(std::size_t device) {
    Json templates = ok(device, "get_templates");
    sort_by_id(templates);
    return templates;
}

Json DeviceGroup::sorted_export(std::size_t device) {
    // The command answers with a string that itself holds JSON, hence the second parse.
    Json document = Json::parse(ok(device, "export_data").get<std::string>());
    Json& entries = document["diary_entries"];
    sort_by_id(entries);
    return document;
}

}  // namespace quillnest::testing
