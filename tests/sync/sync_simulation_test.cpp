// Three diaries syncing through a carrier that misbehaves the way file-sync tools do: it delivers
// files late, out of order, twice, half at first, deletions before creations, and drops its own
// temporary and conflict files in. Random commands on random devices, then everything delivered:
// every device must hold the same diary, and no acknowledged edit may be lost.

#include "sync_devices.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <set>

namespace quillnest::testing {

namespace {

using Json = nlohmann::json;

constexpr std::size_t device_count = 3;

// A title or content that the oracle follows: who wrote it, what the writer had seen then, and
// the value it replaced there.
struct Write {
    int id = 0;
    std::string field;
    std::string value;
    std::string replaced;
    std::set<int> known;
};

// A deletion, what its device had seen, and what the entry showed.
struct Deletion {
    std::set<int> known;
    std::string title;
    std::string content;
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
            const int action = pick(0, 99);
            if (action < 15) {
                create(device);
            } else if (action < 40) {
                update(device);
            } else if (action < 48) {
                remove(device);
            } else if (action < 72) {
                sync(device);
            } else if (action < 94) {
                if (!m_offline.contains(device)) {
                    const bool changed = m_group.deliver(device, m_random, Delivery::Misbehaving);
                    tell(std::to_string(device) + (changed ? " delivered" : " nothing delivered"));
                }
            } else if (action < 96) {
                m_group.drop_junk(device, m_random);
            } else if (m_offline.contains(device)) {
                m_offline.erase(device);
            } else {
                m_offline.insert(device);
            }
        }
    }

    void settle() {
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
        const Json first = m_group.sorted_entries(0);
        for (std::size_t device = 1; device < device_count; ++device) {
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
    int pick(int low, int high) { return std::uniform_int_distribution(low, high)(m_random); }

    std::set<int>& known(std::size_t device) { return m_known.at(device); }

    // A write is gone for a reason when a device that had seen it replaced it or deleted the
    // entry showing it.
    bool superseded(const Write& write) const {
        const bool replaced = std::ranges::any_of(m_writes, [&](const Write& later) {
            return later.field == write.field && later.known.contains(write.id) &&
                   shows(write.field, later.replaced, write.value);
        });
        return replaced || std::ranges::any_of(m_deletions, [&](const Deletion& deletion) {
                   return deletion.known.contains(write.id) &&
                          shows(write.field,
                                write.field == "title" ? deletion.title : deletion.content,
                                write.value);
               });
    }

    Write note(std::size_t device, const std::string& field, const std::string& replaced) {
        const int id = ++m_next_write;
        Write write{.id = id,
                    .field = field,
                    .value = field + "-" + std::to_string(id),
                    .replaced = replaced,
                    .known = known(device)};
        known(device).insert(id);
        return write;
    }

    void create(std::size_t device) {
        Write title = note(device, "title", "");
        Write content = note(device, "content", "");
        const Json entry =
            m_group.ok(device, "create_entry",
                       {{"req", {{"title", title.value}, {"content", content.value}}}});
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
        if ((choice & 4) != 0 || writes.empty()) {
            static const std::array<std::string, 3> moods{"😊", "😢", "😡"};
            request["mood"] = moods.at(static_cast<std::size_t>(pick(0, 2)));
            request["tags"] = "标签" + std::to_string(pick(0, 9));
            request["date"] = "2026-12-" + std::to_string(pick(10, 28));
        }
        m_group.ok(device, "update_entry", {{"req", request}});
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
        m_deletions.push_back({.known = known(device),
                               .title = (*entry)["title"].get<std::string>(),
                               .content = (*entry)["content"].get<std::string>()});
        m_group.ok(device, "delete_entry", {{"id", (*entry)["id"]}});
        tell(std::to_string(device) + " delete " + (*entry)["id"].get<std::string>().substr(0, 8));
    }

    Json sync(std::size_t device) {
        const std::set<int> learned = m_group.knowledge_in_folder(device);
        known(device).insert(learned.begin(), learned.end());
        Json counts = m_group.ok(device, "sync_now");
        tell(std::to_string(device) + " sync " + counts.dump());
        m_group.published(device, known(device));
        return counts;
    }

    // A replayed seed tells what it does, step by step.
    void tell(const std::string& line) const {
        if (m_tell) {
            std::cerr << line << '\n';
        }
    }

    std::mt19937 m_random;
    DeviceGroup m_group;
    bool m_tell;
    std::array<std::set<int>, device_count> m_known;
    std::set<std::size_t> m_offline;
    std::vector<Write> m_writes;
    std::vector<Deletion> m_deletions;
    int m_next_write = 0;
};

int from_environment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text == nullptr ? fallback : std::atoi(text);
}

TEST(SyncSimulation, RandomRunsConvergeAndLoseNoEdit) {
    const int only = from_environment("QUILLNEST_SYNC_SEED", -1);
    const int runs = only >= 0 ? 1 : from_environment("QUILLNEST_SYNC_RUNS", 1000);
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
