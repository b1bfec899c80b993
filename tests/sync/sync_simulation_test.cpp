// Three diaries syncing through a carrier that misbehaves the way file-sync tools do: it delivers
// files late, out of order, twice, half at first, deletions before creations, and drops its own
// temporary and conflict files in. Random commands on random devices, passes cut short, stops and
// joins again, backups and restores among them, then everything delivered. What must hold then:
// - every device holds the same entries and the same export;
// - an entry is gone only if some device deleted it while showing, in each field, a write that no
//   device showing it replaced;
// - a present entry holds, in each field, a write that no device showing it replaced;
// - every title and content written is in its entry or a conflict copy, unless a device that had
//   shown it replaced it or deleted the entry;
// - templates, made, edited, made the default and deleted among the rest, are the same on every
//   device, with one default at most.
// A write replaces what its device showed when it was made: a device shows the latest write it
// has, so that is the oracle's order of writes, whatever the stamps are.

#include "failing_vfs.hpp"
#include "sync_devices.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>

namespace quillnest::testing {

namespace {

using Json = nlohmann::json;

constexpr std::size_t device_count = 3;

// A title or content that the oracle follows, and the value it replaced where it was written.
struct Write {
    int id = 0;
    std::string field;
    std::string value;
    std::string replaced;
};

// A deletion, and what the entry showed where it was deleted.
struct Deletion {
    int id = 0;
    std::string entry;
    std::map<std::string, std::string> shown;
};

// The fields the oracle follows write by write: values unique to each write.
const std::array<std::string, 3> followed_fields{"title", "content", "tags"};

// One write of one field of an entry, and the value it replaced where it was written.
struct FieldWriteSeen {
    int id = 0;
    std::string value;
    std::string replaced;
};

bool shows(const std::string& field, const std::string& shown, const std::string& value) {
    return shown == value || (field == "title" && shown.starts_with(value + " (冲突副本)"));
}

class Simulation {
  public:
    Simulation(unsigned seed, bool tell)
        : m_random(seed), m_group(device_count, seed), m_tell(tell) {}

    void run(int steps) {
        for (int step = 0; step < steps; ++step) {
            m_group.advance_clocks(pick(0, 3000), pick(0, 40) == 0 ? pick(0, 2) : -1);
            const std::size_t device = static_cast<std::size_t>(pick(0, device_count - 1));
            const int action = pick(0, 110);
            if (action < 15) {
                create(device);
            } else if (action < 40) {
                update(device);
            } else if (action < 48) {
                remove(device);
            } else if (action < 69) {
                sync(device);
            } else if (action < 72) {
                sync_cut_short(device);
            } else if (action < 94) {
                if (!m_offline.contains(device)) {
                    const bool changed = m_group.deliver(device, m_random, Delivery::Misbehaving);
                    tell(std::to_string(device) + (changed ? " delivered" : " nothing delivered"));
                }
            } else if (action < 96) {
                m_group.drop_junk(device, m_random);
            } else if (action < 98) {
                stop_or_join(device);
            } else if (action < 100) {
                toggle_offline(device);
            } else if (action < 103) {
                back_up(device);
            } else if (action < 105) {
                restore(device);
            } else if (action < 109) {
                save_template(device);
            } else {
                delete_template(device);
            }
        }
    }

    void toggle_offline(std::size_t device) {
        if (m_offline.contains(device)) {
            m_offline.erase(device);
        } else {
            m_offline.insert(device);
        }
    }

    void settle() {
        while (!m_stopped.empty()) {
            stop_or_join(*m_stopped.begin());
        }
        for (int round = 0; round < 16; ++round) {
            bool quiet = true;
            for (std::size_t device = 0; device < device_count; ++device) {
                quiet = !m_group.deliver(device, m_random, Delivery::Everything) && quiet;
            }
            for (std::size_t device = 0; device < device_count; ++device) {
                const Json counts = sync(device);
                quiet = quiet && counts == Json{{"sent", 0}, {"received", 0}, {"conflicts", 0}};
            }
            if (quiet) {
                return;
            }
        }
        ADD_FAILURE() << "the devices did not settle";
    }

    void check() {
        drop_withdrawn();
        const Json first = m_group.sorted_entries(0);
        for (const auto& [id, fields] : m_fields) {
            const auto shown =
                std::ranges::find_if(first, [&](const Json& entry) { return entry["id"] == id; });
            if (shown == first.end()) {
                EXPECT_TRUE(deleted_having_seen_the_last_writes(id, fields))
                    << id << " is gone, but no device that deleted it had seen its last writes";
                continue;
            }
            for (const auto& [field, writes] : fields) {
                const std::string value = (*shown)[field].get<std::string>();
                const bool last = std::ranges::any_of(
                    latest(writes), [&](const auto* write) { return write->value == value; });
                EXPECT_TRUE(last) << id << " holds " << field << " \"" << value
                                  << "\", which a later write had replaced";
            }
        }
        const Json templates = m_group.ok(0, "get_templates");
        EXPECT_LE(std::ranges::count_if(
                      templates, [](const Json& held) { return held["is_default"].get<bool>(); }),
                  1);
        for (std::size_t device = 1; device < device_count; ++device) {
            ASSERT_EQ(m_group.sorted_templates(device), m_group.sorted_templates(0))
                << "device " << device;
            ASSERT_EQ(m_group.sorted_entries(device), first) << "device " << device;
            ASSERT_EQ(m_group.sorted_export(device), m_group.sorted_export(0))
                << "device " << device;
        }
        for (const Write& write : m_writes) {
            if (superseded(write)) {
                continue;
            }
            const bool kept = std::ranges::any_of(first, [&](const Json& entry) {
                return shows(write.field, entry[write.field].get<std::string>(), write.value);
            });
            EXPECT_TRUE(kept) << write.field << " " << write.value << " was lost";
        }
    }

  private:
    using FieldWrites = std::map<std::string, std::vector<FieldWriteSeen>>;

    void drop_withdrawn() {
        const auto withdrawn = [&](int id) {
            return std::ranges::any_of(m_withdrawn,
                                       [&](const std::set<int>& ids) { return ids.contains(id); });
        };
        std::erase_if(m_writes, [&](const Write& write) { return withdrawn(write.id); });
        std::erase_if(m_deletions,
                      [&](const Deletion& deletion) { return withdrawn(deletion.id); });
        for (auto& [id, fields] : m_fields) {
            for (auto& [field, writes] : fields) {
                std::erase_if(writes,
                              [&](const FieldWriteSeen& write) { return withdrawn(write.id); });
            }
            std::erase_if(fields, [](const auto& field) { return field.second.empty(); });
        }
        std::erase_if(m_fields, [](const auto& entry) { return entry.second.empty(); });
    }

    // The writes of a field that no device showing them replaced.
    static std::vector<const FieldWriteSeen*> latest(const std::vector<FieldWriteSeen>& writes) {
        std::vector<const FieldWriteSeen*> found;
        for (const FieldWriteSeen& write : writes) {
            if (std::ranges::none_of(writes, [&](const FieldWriteSeen& later) {
                    return later.replaced == write.value;
                })) {
                found.push_back(&write);
            }
        }
        return found;
    }

    bool deleted_having_seen_the_last_writes(const std::string& id,
                                             const FieldWrites& fields) const {
        return std::ranges::any_of(m_deletions, [&](const Deletion& deletion) {
            return deletion.entry == id && std::ranges::all_of(fields, [&](const auto& field) {
                       return std::ranges::any_of(latest(field.second), [&](const auto* write) {
                           return deletion.shown.at(field.first) == write->value;
                       });
                   });
        });
    }

    // Notes a write of a followed field of entry `id`, under the write id of `write`.
    void follow(const std::string& id, const std::string& field, const std::string& value,
                int write, const std::string& replaced) {
        m_fields[id][field].push_back({.id = write, .value = value, .replaced = replaced});
    }

    int pick(int low, int high) { return std::uniform_int_distribution(low, high)(m_random); }

    std::set<int>& known(std::size_t device) { return m_known.at(device); }

    // A write is gone for a reason when a device that had seen it replaced it or deleted the
    // entry showing it.
    bool superseded(const Write& write) const {
        const bool replaced = std::ranges::any_of(m_writes, [&](const Write& later) {
            return later.field == write.field && shows(write.field, later.replaced, write.value);
        });
        return replaced || std::ranges::any_of(m_deletions, [&](const Deletion& deletion) {
                   return shows(write.field, deletion.shown.at(write.field), write.value);
               });
    }

    Write note(std::size_t device, const std::string& field, const std::string& replaced) {
        const int id = ++m_next_write;
        m_writers[id] = device;
        Write write{.id = id,
                    .field = field,
                    .value = field + "-" + std::to_string(id),
                    .replaced = replaced};
        known(device).insert(id);
        return write;
    }

    void create(std::size_t device) {
        Write title = note(device, "title", "");
        Write content = note(device, "content", "");
        const std::string tags = "标签" + std::to_string(title.id);
        const Json entry = m_group.ok(
            device, "create_entry",
            {{"req", {{"title", title.value}, {"content", content.value}, {"tags", tags}}}});
        const std::string id = entry["id"].get<std::string>();
        follow(id, "title", title.value, title.id, "");
        follow(id, "content", content.value, content.id, "");
        follow(id, "tags", tags, title.id, "");
        tell(std::to_string(device) + " create " + entry["id"].get<std::string>().substr(0, 8) +
             " " + title.value + " " + content.value);
        m_writes.push_back(std::move(title));
        m_writes.push_back(std::move(content));
    }

    std::optional<Json> random_entry(std::size_t device) {
        const Json entries = m_group.ok(device, "get_entries");
        if (entries.empty()) {
            return std::nullopt;
        }
        return entries.at(static_cast<std::size_t>(pick(0, static_cast<int>(entries.size()) - 1)));
    }

    void update(std::size_t device) {
        auto entry = random_entry(device);
        if (!entry) {
            return;
        }
        Json request = {{"id", (*entry)["id"]},           {"title", (*entry)["title"]},
                        {"content", (*entry)["content"]}, {"mood", (*entry)["mood"]},
                        {"weather", (*entry)["weather"]}, {"tags", (*entry)["tags"]},
                        {"date", (*entry)["date"]}};
        const int choice = pick(0, 6);
        std::vector<Write> writes;
        for (const std::string field : {"title", "content"}) {
            if ((choice & (field == "title" ? 1 : 2)) != 0) {
                writes.push_back(note(device, field, (*entry)[field].get<std::string>()));
                request[field] = writes.back().value;
            }
        }
        std::optional<Write> tags;
        if ((choice & 4) != 0 || writes.empty()) {
            static const std::array<std::string, 3> moods{"😊", "😢", "😡"};
            request["mood"] = moods.at(static_cast<std::size_t>(pick(0, 2)));
            tags = note(device, "tags", (*entry)["tags"].get<std::string>());
            tags->value = "标签" + std::to_string(tags->id);
            request["tags"] = tags->value;
            request["date"] = "2026-12-" + std::to_string(pick(10, 28));
        }
        m_group.ok(device, "update_entry", {{"req", request}});
        const std::string id = request["id"].get<std::string>();
        for (const Write& write : writes) {
            follow(id, write.field, write.value, write.id, write.replaced);
        }
        if (tags) {
            follow(id, "tags", tags->value, tags->id, tags->replaced);
        }
        tell(std::to_string(device) + " update " + request["id"].get<std::string>().substr(0, 8) +
             " " + request.dump());
        for (Write& write : writes) {
            m_writes.push_back(std::move(write));
        }
    }

    void remove(std::size_t device) {
        auto entry = random_entry(device);
        if (!entry) {
            return;
        }
        // A deletion is followed like a write, so that the files its device writes tell that
        // they hold it.
        const int id = ++m_next_write;
        m_writers[id] = device;
        Deletion deletion{.id = id, .entry = (*entry)["id"].get<std::string>(), .shown = {}};
        for (const std::string& field : followed_fields) {
            deletion.shown[field] = (*entry)[field].get<std::string>();
        }
        m_deletions.push_back(std::move(deletion));
        known(device).insert(id);
        m_group.ok(device, "delete_entry", {{"id", (*entry)["id"]}});
        tell(std::to_string(device) + " delete " + (*entry)["id"].get<std::string>().substr(0, 8));
    }

    // A new template, or another field of one the device has, sometimes made the default.
    void save_template(std::size_t device) {
        const Json held = m_group.ok(device, "get_templates");
        const std::string value = "模板-" + std::to_string(++m_next_template);
        Json fields = {
            {"name", value}, {"title", ""}, {"content", ""}, {"is_default", pick(0, 3) == 0}};
        if (!held.empty() && pick(0, 1) == 0) {
            const Json& chosen =
                held.at(static_cast<std::size_t>(pick(0, static_cast<int>(held.size()) - 1)));
            fields = chosen;
            static const std::array<const char*, 3> changed{"name", "title", "content"};
            fields[changed.at(static_cast<std::size_t>(pick(0, 2)))] = value;
            fields["is_default"] = chosen["is_default"].get<bool>() || pick(0, 3) == 0;
        }
        const Json saved = m_group.ok(device, "save_template", {{"template", fields}});
        tell(std::to_string(device) + " template " + saved.dump());
    }

    void delete_template(std::size_t device) {
        const Json held = m_group.ok(device, "get_templates");
        if (held.empty()) {
            return;
        }
        const Json& chosen =
            held.at(static_cast<std::size_t>(pick(0, static_cast<int>(held.size()) - 1)));
        m_group.ok(device, "delete_template", {{"id", chosen["id"]}});
        tell(std::to_string(device) + " delete template " +
             chosen["id"].get<std::string>().substr(0, 8));
    }

    void back_up(std::size_t device) {
        const Json made = m_group.ok(device, "create_backup");
        m_backups.at(device).push_back({.name = made["name"].get<std::string>(),
                                        .known = known(device),
                                        .mark = m_next_write,
                                        .withdrawn = m_withdrawn.at(device)});
        tell(std::to_string(device) + " backup");
    }

    // The diary goes back to a backup: what its device did since and never put into a file it
    // wrote is gone with it, and it knows what it knew then until it reads the folder again.
    void restore(std::size_t device) {
        if (m_backups.at(device).empty()) {
            return;
        }
        const auto& backups = m_backups.at(device);
        const Backup backup =
            backups.at(static_cast<std::size_t>(pick(0, static_cast<int>(backups.size()) - 1)));
        m_group.ok(device, "restore_backup", {{"name", backup.name}});
        m_group.ok(device, "unlock", {{"password", "主密码" + std::to_string(device)}});
        // What the backup held comes back with it; what its device did since and never put into
        // a file goes.
        std::set<int>& withdrawn = m_withdrawn.at(device);
        withdrawn = backup.withdrawn;
        for (int id = backup.mark + 1; id <= m_next_write; ++id) {
            if (m_writers.at(id) == device && !m_group.ever_published(device, id)) {
                withdrawn.insert(id);
            }
        }
        known(device) = backup.known;
        m_group.follow_id(device);
        if (m_group.ok(device, "get_sync")["enabled"].get<bool>()) {
            m_stopped.erase(device);
        } else {
            m_stopped.insert(device);
        }
        tell(std::to_string(device) + " restore " + backup.name);
    }

    // A pass whose writes to the diary start failing at a random moment, as when the process is
    // killed: what it committed stays, what it was committing is rolled back, and the files it
    // wrote stay in the folder.
    void sync_cut_short(std::size_t device) {
        if (m_stopped.contains(device)) {
            return;
        }
        learn(device);
        m_disk.fail_after(pick(0, 64 * 1024), SQLITE_FULL);
        const Reply reply = m_group.app(device).call("sync_now");
        m_disk.heal();
        tell(std::to_string(device) + " sync cut short: " + reply.payload);
        m_group.published(device, known(device));
    }

    // A stopped device keeps writing; joining again it reads the folder in its first pass.
    void stop_or_join(std::size_t device) {
        if (m_stopped.erase(device) > 0) {
            learn(device);
            m_group.join(device, known(device));
            tell(std::to_string(device) + " join");
        } else {
            m_group.stop(device);
            m_stopped.insert(device);
            tell(std::to_string(device) + " stop");
        }
    }

    Json sync(std::size_t device) {
        if (m_stopped.contains(device)) {
            return Json{{"sent", 0}, {"received", 0}, {"conflicts", 0}};
        }
        learn(device);
        Json counts = m_group.ok(device, "sync_now");
        tell(std::to_string(device) + " sync " + counts.dump());
        m_group.published(device, known(device));
        return counts;
    }

    // Takes in what the whole files in the device's folder had seen, as a pass there reads them.
    void learn(std::size_t device) {
        const std::set<int> learned = m_group.knowledge_in_folder(device);
        known(device).insert(learned.begin(), learned.end());
    }

    // A replayed seed tells what it does, step by step.
    void tell(const std::string& line) const {
        if (m_tell) {
            std::cerr << line << '\n';
        }
    }

    std::mt19937 m_random;
    // Made before the devices, so that every diary's connection goes through it.
    FailingVfs m_disk;
    DeviceGroup m_group;
    bool m_tell;
    std::array<std::set<int>, device_count> m_known;
    std::set<std::size_t> m_offline;
    std::vector<Write> m_writes;
    std::vector<Deletion> m_deletions;
    // The followed fields' writes of every entry made in the run, by entry id.
    std::map<std::string, FieldWrites> m_fields;
    std::set<std::size_t> m_stopped;
    struct Backup {
        std::string name;
        std::set<int> known;
        // The last write or deletion made before it.
        int mark = 0;
        // The writes and deletions of its device that earlier restores had undone by then.
        std::set<int> withdrawn;
    };
    // Who made each write and deletion, by id.
    std::map<int, std::size_t> m_writers;
    // For each device, its writes and deletions a restore undid: they never reached a file, and
    // the diary that made them went back to before them.
    std::array<std::vector<Backup>, device_count> m_backups;
    std::array<std::set<int>, device_count> m_withdrawn;
    int m_next_write = 0;
    int m_next_template = 0;
};

int from_environment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text == nullptr ? fallback : std::atoi(text);
}

TEST(SyncSimulation, RandomRunsConvergeAndLoseNoEdit) {
    const int only = from_environment("QUILLNEST_SYNC_SEED", -1);
    const int runs = only >= 0 ? 1 : from_environment("QUILLNEST_SYNC_RUNS", 2000);
    const int first = only >= 0 ? only : from_environment("QUILLNEST_SYNC_FIRST_SEED", 1);
    for (int seed = first; seed < first + runs; ++seed) {
        SCOPED_TRACE("replay with QUILLNEST_SYNC_SEED=" + std::to_string(seed));
        Simulation simulation(static_cast<unsigned>(seed), only >= 0);
        simulation.run(from_environment("QUILLNEST_SYNC_STEPS", 60));
        simulation.settle();
        simulation.check();
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

}  // namespace

}  // namespace quillnest::testing
