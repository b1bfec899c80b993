// The sync measured through `dispatch`, each figure beside the cheapest way the machine can do the
// same work, in one process and one run.

#include "app/dispatch.hpp"
#include "bench_diary.hpp"
#include "bench_line.hpp"
#include "collector.hpp"
#include "crypto/base64.hpp"
#include "crypto/key_wrap.hpp"
#include "data_set.hpp"
#include "db/database.hpp"
#include "raw_cipher.hpp"
#include "raw_sqlite.hpp"
#include "sync/sync_file.hpp"
#include "sync/sync_store.hpp"
#include "sync_folders.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillnest::bench {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The key the diary's sync files are sealed under, for the floor's own cipher.
std::array<unsigned char, 32> sync_key_of(AppState& diary) {
    const auto data_key = diary.data_key.hold();
    if (!data_key) {
        throw std::runtime_error("the bench diary is locked");
    }
    const auto key = unwrap_data_key(*data_key, config_of(diary).wrapped_key);
    if (!key) {
        throw std::runtime_error("cannot open the bench diary's sync key");
    }
    std::array<unsigned char, 32> bytes{};
    std::ranges::copy(key->bytes(), bytes.begin());
    return bytes;
}

std::uintmax_t folder_bytes(const fs::path& folder) {
    std::uintmax_t total = 0;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        if (item.is_regular_file()) {
            total += item.file_size();
        }
    }
    return total;
}

// One pass of the diary that compacts its own device folder into a snapshot.
void compact(AppState& diary) {
    const SyncLimits kept = diary.sync_limits;
    diary.sync_limits.compact_after_files = 1;
    checked(dispatch(diary, "sync_now", std::string_view("{}")));
    diary.sync_limits = kept;
}

long long entry_count(const fs::path& database) {
    const RawConnection connection(database);
    RawStatement count(connection, "SELECT COUNT(*) FROM diary_entries");
    count.step();
    return count.integer(0);
}

// An existing entry with new text: each call gives content the entry does not hold yet.
class Editor {
  public:
    explicit Editor(Row row) : m_row(std::move(row)) {}

    std::string next_args() {
        ++m_edits;
        return Json{{"req",
                     {{"id", m_row.id},
                      {"title", m_row.title},
                      {"content", m_row.content + "\n改了第 " + std::to_string(m_edits) + " 次。"},
                      {"mood", m_row.mood},
                      {"weather", m_row.weather},
                      {"tags", m_row.tags},
                      {"date", m_row.date}}}}
            .dump();
    }

  private:
    Row m_row;
    long long m_edits = 0;
};

constexpr const char* insert_sql =
    "INSERT INTO diary_entries (id,title,content,mood,weather,tags,date,created_at,updated_at) "
    "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)";

constexpr const char* update_sql =
    "UPDATE diary_entries SET title=?2, content=?3, mood=?4, weather=?5, tags=?6, date=?7, "
    "created_at=?8, updated_at=?9 WHERE id=?1";

constexpr std::array pairs{
    Pair{"sync_join_10k", 2.00},
    Pair{"sync_change", 3.00},
    Pair{"sync_change_io", 0.0},
    Pair{"sync_catch_up_1000", 2.00},
};

// How many entries `sync_catch_up_1000` edits, one in ten of the diary's.
constexpr std::size_t caught_up_edits = 1'000;

// About the size of the change file of one edit in `sync_change`.
constexpr std::size_t change_file_bytes = 620;

constexpr double folder_target = 1.50;

int run(int argc, char** argv) {
    initialize(argc, argv);
    const Workspace workspace;
    Collector collector;

    std::cerr << "Generating the data set...\n";
    const auto rows = make_rows(10'000);

    // The folder a second device joins: the first device's 10,000 entries, compacted into one
    // snapshot as a folder in use is. It is also the folder whose size is weighed.
    const auto source = open_diary(workspace.diary("join-source"), rows, production_argon2_cost);
    const fs::path shared = workspace.file("join-folder");
    fs::create_directories(shared);
    checked(dispatch(*source, "set_sync_folder", std::string_view(folder_args(shared))));
    compact(*source);
    const auto folder_size = static_cast<double>(folder_bytes(shared));
    const auto export_size = static_cast<double>(
        Json::parse(checked(dispatch(*source, "export_data", std::string_view("{}"))))
            .get<std::string>()
            .size());

    // Each repetition joins with a diary of its own that has just been set up, and deletes it
    // with anything it left in the folder afterwards.
    const std::string join_args = folder_args(shared);
    int join_serial = 0;
    add("sync_join_10k/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            const std::string name = "join-" + std::to_string(++join_serial);
            auto joiner = open_diary(workspace.diary(name), {}, production_argon2_cost);
            state.ResumeTiming();
            checked(dispatch(*joiner, "set_sync_folder", std::string_view(join_args)));
            state.PauseTiming();
            if (entry_count(joiner->db.path()) != static_cast<long long>(rows.size())) {
                state.SkipWithError("the joining diary did not receive every entry");
                break;
            }
            fs::remove_all(device_folder(shared, config_of(*joiner).device_id));
            joiner.reset();
            fs::remove_all(workspace.file(name));
            state.ResumeTiming();
        }
    });

    // The floor reads the same files, opens the same sealed bytes and inserts the same rows into
    // a file that has just been created. First it turns the sync password into the key that
    // unwraps the folder's sync key, as every join must: one Argon2id run over the password and
    // the salt of the folder's diary file, at the cost the folder was made with, through
    // libsodium as the unlock floor does. Unwrapping the 32-byte key itself is left out.
    const SyncConfig source_config = config_of(*source);
    const std::array<unsigned char, 32> source_key = sync_key_of(*source);
    struct SealedFile {
        fs::path path;
        std::string associated_data;
    };
    std::vector<SealedFile> sealed;
    for (const auto& item :
         fs::directory_iterator(device_folder(shared, source_config.device_id))) {
        const auto name = parse_file_name(item.path().filename().string());
        if (!name) {
            throw std::runtime_error("unexpected file in the bench folder");
        }
        sealed.push_back({.path = item.path(),
                          .associated_data = file_associated_data(source_config.diary_id,
                                                                  source_config.device_id, *name)});
    }
    const fs::path diary_file = sync_root(shared) / "diary.json";
    const auto folder_salt = base64_decode(
        Json::parse(read_whole(diary_file)).at("salt").get<std::string>(), Padding::Required);
    if (!folder_salt || folder_salt->bytes().size() != crypto_pwhash_argon2id_SALTBYTES ||
        sodium_init() < 0) {
        throw std::runtime_error("cannot derive the bench folder's key");
    }
    add("sync_join_10k/floor", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            const std::string name = "join-" + std::to_string(++join_serial);
            const fs::path path = workspace.diary(name);
            if (!Database::open(path)) {
                state.SkipWithError("cannot create the bench database");
                break;
            }
            auto connection = std::make_unique<RawConnection>(path);
            state.ResumeTiming();
            benchmark::DoNotOptimize(read_whole(diary_file));
            std::array<unsigned char, 32> wrapping_key{};
            if (crypto_pwhash_argon2id(wrapping_key.data(), wrapping_key.size(),
                                       sync_password.data(), sync_password.size(),
                                       folder_salt->bytes().data(), production_argon2_cost.passes,
                                       std::size_t{production_argon2_cost.memory_kib} * 1024U,
                                       crypto_pwhash_argon2id_ALG_ARGON2ID13) != 0) {
                state.SkipWithError("argon2 failed");
                break;
            }
            benchmark::DoNotOptimize(wrapping_key);
            for (const SealedFile& file : sealed) {
                benchmark::DoNotOptimize(
                    raw_gcm_open(source_key, file.associated_data, read_whole(file.path)));
            }
            connection->execute("BEGIN");
            {
                RawStatement insert(*connection, insert_sql);
                for (const Row& row : rows) {
                    insert.bind_row(row);
                    insert.run();
                }
            }
            connection->execute("COMMIT");
            state.PauseTiming();
            connection.reset();
            fs::remove_all(workspace.file(name));
            state.ResumeTiming();
        }
    });

    // Two devices holding the same 10,000 entries, each with its own copy of the folder.
    const auto writer = open_diary(workspace.diary("change-writer"), rows, production_argon2_cost);
    const fs::path writer_folder = workspace.file("change-folder-writer");
    fs::create_directories(writer_folder);
    checked(dispatch(*writer, "set_sync_folder", std::string_view(folder_args(writer_folder))));
    compact(*writer);
    const std::string writer_id = config_of(*writer).device_id;
    const fs::path reader_folder = workspace.file("change-folder-reader");
    fs::create_directories(sync_root(reader_folder));
    fs::copy_file(sync_root(writer_folder) / "diary.json", sync_root(reader_folder) / "diary.json");
    carry(writer_folder, reader_folder, writer_id);
    const auto reader = open_diary(workspace.diary("change-reader"), {}, production_argon2_cost);
    checked(dispatch(*reader, "set_sync_folder", std::string_view(folder_args(reader_folder))));

    // Compacting comes once in many passes and is not part of carrying one change: the writer
    // compacts only between measured passes, often enough that its folder never holds more
    // change files than the default limits let gather.
    writer->sync_limits.compact_after_files = std::numeric_limits<std::size_t>::max();
    writer->sync_limits.compact_after_bytes = std::numeric_limits<std::uintmax_t>::max();
    constexpr int passes_between_compactions = 24;
    int passes = 0;
    Editor editor(rows.at(rows.size() / 2));
    add("sync_change/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            const std::string edit = editor.next_args();
            if (++passes % passes_between_compactions == 0) {
                compact(*writer);
                carry(writer_folder, reader_folder, writer_id);
                checked(dispatch(*reader, "sync_now", std::string_view("{}")));
            }
            state.ResumeTiming();
            checked(dispatch(*writer, "update_entry", std::string_view(edit)));
            checked(dispatch(*writer, "sync_now", std::string_view("{}")));
            carry(writer_folder, reader_folder, writer_id);
            const std::string counts =
                checked(dispatch(*reader, "sync_now", std::string_view("{}")));
            state.PauseTiming();
            if (Json::parse(counts).at("received") != 1) {
                state.SkipWithError("the change did not arrive");
                break;
            }
            state.ResumeTiming();
        }
    });

    // The floor of carrying one change is the disk's part of it, with none of the work around
    // it: the edit's commit, a change-sized file written under a temporary name, flushed,
    // renamed and its folder flushed, and the carrier's copy of it.
    const auto floor_diary =
        open_diary(workspace.diary("change-floor"), rows, production_argon2_cost);
    RawConnection raw_floor(floor_diary->db.path());
    long long serial = 0;
    const fs::path io_from = workspace.file("change-io-from");
    const fs::path io_to = workspace.file("change-io-to");
    fs::create_directories(io_from);
    fs::create_directories(io_to);
    const std::string change_bytes(change_file_bytes, 'x');
    const auto disk_part = [&](benchmark::State& state) {
        RawStatement insert(raw_floor, insert_sql);
        Row row = rows.at(rows.size() / 2);
        for (auto _ : state) {
            row.id = "io-" + std::to_string(++serial);
            insert.bind_row(row);
            insert.run();
            const std::string name = std::to_string(serial) + ".change";
            write_flushed(io_from, name, change_bytes);
            fs::copy_file(io_from / name, io_to / name);
        }
    };
    add("sync_change/floor", disk_part);
    // Only reported: the disk's part beside two plain commits (one of the entry on the writer,
    // one on the reader) shows how much of a change the way files are written takes on this
    // machine.
    add("sync_change_io/ours", disk_part);
    add("sync_change_io/floor", [&](benchmark::State& state) {
        RawStatement insert(raw_floor, insert_sql);
        Row row = rows.at(rows.size() / 2);
        for (auto _ : state) {
            for (int commit = 0; commit < 2; ++commit) {
                row.id = "floor-" + std::to_string(++serial);
                insert.bind_row(row);
                insert.run();
            }
        }
    });

    // One device edits 1,000 of the 10,000 entries and syncs; the other catches up. Each has a
    // folder of its own, and the writer never compacts, so that every round carries change
    // files alone.
    const auto far_writer =
        open_diary(workspace.diary("catch-up-writer"), rows, production_argon2_cost);
    const fs::path far_writer_folder = workspace.file("catch-up-folder-writer");
    fs::create_directories(far_writer_folder);
    checked(
        dispatch(*far_writer, "set_sync_folder", std::string_view(folder_args(far_writer_folder))));
    compact(*far_writer);
    far_writer->sync_limits.compact_after_files = std::numeric_limits<std::size_t>::max();
    far_writer->sync_limits.compact_after_bytes = std::numeric_limits<std::uintmax_t>::max();
    const SyncConfig far_config = config_of(*far_writer);
    const fs::path far_reader_folder = workspace.file("catch-up-folder-reader");
    fs::create_directories(sync_root(far_reader_folder));
    fs::copy_file(sync_root(far_writer_folder) / "diary.json",
                  sync_root(far_reader_folder) / "diary.json");
    carry(far_writer_folder, far_reader_folder, far_config.device_id);
    const auto far_reader =
        open_diary(workspace.diary("catch-up-reader"), {}, production_argon2_cost);
    checked(
        dispatch(*far_reader, "set_sync_folder", std::string_view(folder_args(far_reader_folder))));
    std::vector<Editor> editors;
    for (std::size_t index = 0; index < caught_up_edits; ++index) {
        editors.emplace_back(rows.at(index * (rows.size() / caught_up_edits)));
    }
    // The 1,000 edits written and their change file carried: the newest change file.
    const auto edit_and_carry = [&] {
        for (Editor& editor : editors) {
            checked(dispatch(*far_writer, "update_entry", std::string_view(editor.next_args())));
        }
        checked(dispatch(*far_writer, "sync_now", std::string_view("{}")));
        carry(far_writer_folder, far_reader_folder, far_config.device_id);
        fs::path newest;
        for (const auto& item :
             fs::directory_iterator(device_folder(far_reader_folder, far_config.device_id))) {
            if (item.path().extension() == ".change" && item.path() > newest) {
                newest = item.path();
            }
        }
        return newest;
    };
    const auto catch_up = [&] {
        long long received = 0;
        for (int pass = 0; pass < 4 && received < static_cast<long long>(caught_up_edits); ++pass) {
            received +=
                Json::parse(checked(dispatch(*far_reader, "sync_now", std::string_view("{}"))))
                    .at("received")
                    .get<long long>();
        }
        return received;
    };
    add("sync_catch_up_1000/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            edit_and_carry();
            state.ResumeTiming();
            const long long received = catch_up();
            state.PauseTiming();
            if (received != static_cast<long long>(caught_up_edits)) {
                state.SkipWithError("the edits did not all arrive");
                break;
            }
            state.ResumeTiming();
        }
    });

    // The floor reads one such change file, opens it with AES-GCM and updates the same rows in
    // one transaction with one prepared statement.
    const fs::path sample = edit_and_carry();
    if (catch_up() != static_cast<long long>(caught_up_edits)) {
        throw std::runtime_error("the catch-up sample did not arrive");
    }
    const auto sample_name = parse_file_name(sample.filename().string());
    if (!sample_name) {
        throw std::runtime_error("unexpected change file in the bench folder");
    }
    const std::string sample_data =
        file_associated_data(far_config.diary_id, far_config.device_id, *sample_name);
    const std::array<unsigned char, 32> far_key = sync_key_of(*far_writer);
    // Each round gives the rows text they do not hold yet, as the edits do: SQLite leaves a page
    // untouched when a row is written back with the bytes it already has.
    std::vector<Row> edited;
    for (std::size_t index = 0; index < caught_up_edits; ++index) {
        edited.push_back(rows.at(index * (rows.size() / caught_up_edits)));
    }
    long long floor_round = 0;
    add("sync_catch_up_1000/floor", [&](benchmark::State& state) {
        for (auto _ : state) {
            const std::string added = "\n改了第 " + std::to_string(++floor_round) + " 次。";
            benchmark::DoNotOptimize(raw_gcm_open(far_key, sample_data, read_whole(sample)));
            raw_floor.execute("BEGIN");
            {
                RawStatement update(raw_floor, update_sql);
                for (const Row& row : edited) {
                    update.bind_row(row);
                    update.bind_text(3, row.content + added);
                    update.run();
                }
            }
            raw_floor.execute("COMMIT");
        }
    });

    if (!run_pairs(collector, pairs)) {
        return 1;
    }
    std::cout << bench_line({.name = "sync_folder_10k",
                             .ours = folder_size,
                             .floor = export_size,
                             .target = folder_target,
                             .unit = Unit::Bytes})
              << '\n';
    return 0;
}

}  // namespace

}  // namespace quillnest::bench

int main(int argc, char** argv) {
    return quillnest::bench::bench_main(argc, argv, quillnest::bench::run);
}
