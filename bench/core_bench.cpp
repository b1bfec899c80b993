// The commands measured through `dispatch`, each beside the cheapest way the machine can do the
// same work, in one process and one run.

#include "app/dispatch.hpp"
#include "base/random_id.hpp"
#include "bench_diary.hpp"
#include "collector.hpp"
#include "commands/app_state.hpp"
#include "data_set.hpp"
#include "db/database.hpp"
#include "models/backup_name.hpp"
#include "raw_sqlite.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillnest::bench {

namespace {

// Deletes every backup of the diary once the automatic one, if any, is written, so that the next
// measurement starts from the same folder and backup names do not grow a sequence number.
void clear_backups(AppState& diary) {
    diary.daily_backup.wait();
    if (!diary.backups.remove_all()) {
        throw std::runtime_error("cannot delete the bench backups");
    }
}

// The same, keeping the one backup a measurement restores from.
void clear_backups_except(AppState& diary, const std::string& kept) {
    diary.daily_backup.wait();
    for (const BackupName& name : diary.backups.names()) {
        if (name.text() != kept) {
            std::filesystem::remove(diary.backups.directory() / name.text());
        }
    }
}

// Photo files as the store writes them, with bytes of no image: keeping them for a backup never
// reads them.
void write_photo_files(const std::filesystem::path& folder, int count) {
    constexpr std::size_t display_bytes = 300'000;
    constexpr std::size_t thumbnail_bytes = 20'000;
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const std::string display(display_bytes, 'd');
    const std::string thumbnail(thumbnail_bytes, 't');
    for (int i = 0; i < count; ++i) {
        const std::string id = random_uuid();
        std::ofstream(folder / id, std::ios::binary) << display;
        std::ofstream(folder / (id + ".thumb"), std::ios::binary) << thumbnail;
    }
}

void remove_database_files(const std::filesystem::path& path) {
    // `remove` returns false for a file that is not there instead of throwing, so the list can
    // name side files that SQLite may not have left behind.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::filesystem::remove(path.string() + suffix);
    }
}

// A diary with the rows, its entries sealed.
std::unique_ptr<AppState> open_sealed_diary(const std::filesystem::path& path,
                                            const std::vector<Row>& rows) {
    // The rows go in as plain text, since `insert_rows` writes to the file directly; switching
    // encryption on afterwards is what seals them.
    auto diary = open_diary(path, rows, production_argon2_cost);
    checked(dispatch(*diary, "set_encryption", std::string_view(R"({"enabled":true})")));
    return diary;
}

// The five text fields of each row as text of the length its sealed form has.
std::vector<Row> sealed_sizes(const std::vector<Row>& rows) {
    const auto sealed_size = [](const std::string& text) {
        constexpr std::size_t nonce_and_tag = 12 + 16;
        // The sealed bytes are the text plus 28, and each started group of three becomes four
        // characters, as in padded base64. A text of 10 bytes gives (10 + 28 + 2) / 3 = 13 groups,
        // 52 characters, 57 with the 5 in front; an empty text still takes 45.
        return std::string(5 + ((text.size() + nonce_and_tag + 2) / 3 * 4), 'x');
    };
    std::vector<Row> sized = rows;
    for (Row& row : sized) {
        // Only these fields change in the copy. The ids stay as they were, so `rewrite_texts`
        // finds the same rows with either set.
        for (std::string* field : {&row.title, &row.content, &row.mood, &row.weather, &row.tags}) {
            *field = sealed_size(*field);
        }
    }
    return sized;
}

// Rewrites the five text fields of every row in one transaction, as the floor of sealing does.
void rewrite_texts(RawConnection& connection, const std::vector<Row>& rows) {
    // Without the explicit transaction SQLite would commit after each UPDATE, and the floor would
    // mostly measure commits.
    connection.execute("BEGIN");
    {
        // The inner block ends the statement's life before COMMIT runs.
        RawStatement update(connection,
                            "UPDATE diary_entries SET title=?2,content=?3,mood=?4,weather=?5,"
                            "tags=?6 WHERE id=?1");
        for (const Row& row : rows) {
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            update.reset();
            // Incremented before each use, so the parameters run from 1 to 6. The order of the
            // list must match the SQL: ?1 is the id in the WHERE clause, ?2 to ?6 are the columns
            // being set.
            int index = 0;
            for (const std::string* field :
                 {&row.id, &row.title, &row.content, &row.mood, &row.weather, &row.tags}) {
                update.bind_text(++index, *field);
            }
            update.run();
        }
    }
    connection.execute("COMMIT");
}

// Through libsodium, the faster of the two Argon2 libraries on this machine.
void raw_argon2_twice() {
    const std::array<unsigned char, 16> salt{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::array<unsigned char, 32> output{};
    const std::string_view secret(password);
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium does not start");
    }
    for (int i = 0; i < 2; ++i) {
        if (crypto_pwhash_argon2id(output.data(), output.size(), secret.data(), secret.size(),
                                   salt.data(), production_argon2_cost.passes,
                                   std::size_t{production_argon2_cost.memory_kib} * 1024U,
                                   crypto_pwhash_argon2id_ALG_ARGON2ID13) != 0) {
            throw std::runtime_error("argon2 failed");
        }
        benchmark::DoNotOptimize(output);
    }
}

// Shared by the floors of get_entries and export_data, which both read every column of every
// entry, newest first.
constexpr const char* all_entries_sql =
    "SELECT id,title,content,mood,weather,tags,date,created_at,updated_at FROM diary_entries "
    "ORDER BY date DESC, created_at DESC";
// ?1 stands in all three conditions, so binding it once covers title, content and tags.
constexpr const char* search_sql =
    "SELECT id,title,content,mood,weather,tags,date,created_at,updated_at FROM diary_entries "
    "WHERE title LIKE ?1 OR content LIKE ?1 OR tags LIKE ?1 ORDER BY date DESC";

// Runs a query that yields a single number, with one optional text parameter. The query must be an
// aggregate without GROUP BY: such a query gives exactly one row even on an empty table, which is
// why the result of `step` is not looked at.
long long raw_count(const RawConnection& connection, const char* sql,
                    const char* parameter = nullptr) {
    RawStatement statement(connection, sql);
    if (parameter != nullptr) {
        statement.bind_text(1, parameter);
    }
    statement.step();
    return statement.integer(0);
}

// The floor of the dashboard: the bare queries for its numbers, each result read and dropped. The
// statements are prepared anew on each call, so their preparation counts towards the floor.
void raw_dashboard(const RawConnection& connection) {
    benchmark::DoNotOptimize(raw_count(connection, "SELECT COUNT(*) FROM diary_entries"));
    // The first day of the month in which `BenchClock` stands still, so this date has to move if
    // the clock does. Dates are stored year first, so comparing them as text orders them by time.
    benchmark::DoNotOptimize(
        raw_count(connection, "SELECT COUNT(*) FROM diary_entries WHERE date >= ?1", "2026-12-01"));
    // SUM over no rows is NULL; COALESCE makes it 0.
    benchmark::DoNotOptimize(
        raw_count(connection, "SELECT COALESCE(SUM(LENGTH(content)), 0) FROM diary_entries"));
    RawStatement dates(connection, "SELECT DISTINCT date FROM diary_entries ORDER BY date DESC");
    while (dates.step()) {
        benchmark::DoNotOptimize(dates.text(0));
    }
    RawStatement moods(
        connection,
        "SELECT mood, COUNT(*) FROM diary_entries GROUP BY mood ORDER BY COUNT(*) DESC");
    while (moods.step()) {
        benchmark::DoNotOptimize(moods.text(0));
        benchmark::DoNotOptimize(moods.integer(1));
    }
}

constexpr std::array pairs{
    Pair{"get_entries_10k", 2.00},
    Pair{"get_entries_100k", 2.00},
    Pair{"search_100k", 1.50},
    Pair{"dashboard_100k", 1.30},
    Pair{"activity_100k", 1.50},
    Pair{"tag_stats_100k", 1.50},
    Pair{"rename_tag_100k", 1.50},
    Pair{"goal_stats_100k", 1.50},
    Pair{"export_100k", 2.00},
    Pair{"backup_10k", 1.30},
    // A diary whose photos an earlier backup kept already: the same copy, and the list of them.
    Pair{"backup_10k_1000_photos", 1.50, "backup_10k/floor"},
    // Restoring is copying a backup in; its floor is the one copy of the same size.
    Pair{"restore_10k", 1.50, "backup_10k/floor"},
    Pair{"import_100k", 2.00},
    // A sealed diary is measured against the plain raw read of the same rows.
    Pair{"get_entries_10k_enc", 2.50, "get_entries_10k/floor"},
    Pair{"search_100k_enc", 2.50, "search_100k/floor"},
    Pair{"dashboard_100k_enc", 2.50, "dashboard_100k/floor"},
    Pair{"set_encryption_10k", 3.00},
};

int run(int argc, char** argv) {
    initialize(argc, argv);
    const Workspace workspace;
    Collector collector;

    // The vault and the single write run first, before the large data sets fill the heap, so
    // both sides allocate Argon2's memory from the same kind of heap.
    //
    // Both sides are two Argon2id runs, whose time swings from one moment to the next with the
    // memory's other traffic by more than the command's own work: they run in interleaved
    // rounds, each ratio the median of the rounds'.
    constexpr int vault_rounds = 41;
    // Every unlock finds the daily backup due, as the first unlock of a day does, and starts it;
    // it is waited for and deleted outside the timing, so that no round meets another's.
    const auto vault = open_diary(workspace.diary("vault"), {}, production_argon2_cost);
    std::cout << bench_line(interleaved_figure(
                     "unlock", 1.10, vault_rounds,
                     {.prepare = [] {},
                      .ours =
                          [&] {
                              checked(dispatch(*vault, "unlock", std::string_view(password_args)));
                          },
                      .floor = raw_argon2_twice,
                      .settle =
                          [&] {
                              vault->daily_backup.wait();
                              if (vault->backups.names().empty()) {
                                  throw std::runtime_error("unlock started no daily backup");
                              }
                              checked(dispatch(*vault, "lock", std::string_view("{}")));
                              clear_backups(*vault);
                          }}))
              << '\n';

    const auto fresh = open_diary(workspace.diary("setup"), {}, production_argon2_cost);
    std::cout << bench_line(interleaved_figure(
                     "setup", 1.10, vault_rounds,
                     {.prepare =
                          [&] {
                              checked(dispatch(*fresh, "wipe_all_data", std::string_view("{}")));
                          },
                      .ours =
                          [&] {
                              checked(dispatch(*fresh, "setup_master_password",
                                               std::string_view(password_args)));
                          },
                      .floor = raw_argon2_twice}))
              << '\n';

    const auto writer = open_diary(workspace.diary("create"), {}, production_argon2_cost);
    const auto samples = make_rows(1);
    const Row& sample = samples.front();
    const std::string create_args = nlohmann::json{
        {"req",
         {{"title", sample.title},
          {"content", sample.content},
          {"mood", sample.mood},
          {"weather", sample.weather},
          {"tags", sample.tags},
          {"date", sample.date}}}}.dump();
    const auto floor_writer =
        open_diary(workspace.diary("create-floor"), {}, production_argon2_cost);
    const RawConnection raw_writer(floor_writer->db.path());
    RawStatement insert(raw_writer,
                        "INSERT INTO diary_entries "
                        "(id,title,content,mood,weather,tags,date,created_at,updated_at) "
                        "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)");
    // The floor's rows take fresh random identifiers of the same shape as the program's: a key
    // that lands anywhere in the primary key's index costs more to insert (a page found by a
    // search, and now and then split) than a serial one, which always goes at its end. They are
    // all made before the first round, so the floor makes no identifier of its own.
    constexpr int create_rounds = 201;
    constexpr int creates_a_round = 25;
    std::mt19937_64 id_source(20270103);
    std::vector<std::string> floor_ids(std::size_t{create_rounds} * creates_a_round);
    for (std::string& id : floor_ids) {
        id = seeded_uuid(id_source);
    }
    Row floor_row = sample;
    auto next_id = floor_ids.begin();
    // Each write is one commit of one row, whose time is mostly its flush; on this machine's disk
    // a flush drifts from one moment to the next by more than the command's own work, so a
    // repetition of one side alone measured the disk's moment as much as the side. Each round is
    // a batch of writes on either side, the two sides taking turns at going first.
    const Figure create_entry_figure = interleaved_figure(
        "create_entry", 1.15, create_rounds,
        {.prepare = [] {},
         .ours =
             [&] {
                 for (int i = 0; i < creates_a_round; ++i) {
                     benchmark::DoNotOptimize(
                         checked(dispatch(*writer, "create_entry", std::string_view(create_args))));
                 }
             },
         .floor =
             [&] {
                 for (int i = 0; i < creates_a_round; ++i) {
                     floor_row.id = std::move(*next_id++);
                     insert.bind_row(floor_row);
                     insert.run();
                 }
             }});
    std::cout << bench_line({.name = create_entry_figure.name,
                             .ours = create_entry_figure.ours / creates_a_round,
                             .floor = create_entry_figure.floor / creates_a_round,
                             .target = create_entry_figure.target,
                             .ratio = create_entry_figure.ratio})
              << '\n';

    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::ClearRegisteredBenchmarks();

    std::cerr << "Generating the data sets...\n";
    const auto small_rows = make_rows(10'000);
    const auto large_rows = make_rows(100'000);
    const auto small = open_diary(workspace.diary("10k"), small_rows, production_argon2_cost);
    const auto large = open_diary(workspace.diary("100k"), large_rows, production_argon2_cost);
    const RawConnection raw_10k(small->db.path());
    const RawConnection raw_100k(large->db.path());

    for (const auto& [label, diary, raw] :
         {std::tuple{"10k", small.get(), &raw_10k}, std::tuple{"100k", large.get(), &raw_100k}}) {
        add(std::string("get_entries_") + label + "/ours", [diary](benchmark::State& state) {
            for (auto _ : state) {
                benchmark::DoNotOptimize(
                    checked(dispatch(*diary, "get_entries", std::string_view("{}"))));
            }
        });
        add(std::string("get_entries_") + label + "/floor", [raw](benchmark::State& state) {
            RawStatement query(*raw, all_entries_sql);
            for (auto _ : state) {
                benchmark::DoNotOptimize(read_rows(query));
            }
        });
    }

    const std::string search_args = nlohmann::json{{"keyword", rare_keyword}}.dump();
    add("search_100k/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                checked(dispatch(*large, "search_entries", std::string_view(search_args))));
        }
    });
    add("search_100k/floor", [&](benchmark::State& state) {
        RawStatement query(raw_100k, search_sql);
        const std::string pattern = std::string("%") + rare_keyword + "%";
        for (auto _ : state) {
            query.bind_text(1, pattern);
            benchmark::DoNotOptimize(read_rows(query));
        }
    });

    add("dashboard_100k/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                checked(dispatch(*large, "get_dashboard", std::string_view("{}"))));
        }
    });
    add("dashboard_100k/floor", [&](benchmark::State& state) {
        for (auto _ : state) {
            raw_dashboard(raw_100k);
        }
    });

    // Every day of the data set's ten years, against the plain count of each day's entries and
    // characters.
    const std::string activity_args = R"({"from":"2016-01-01","to":"2026-12-31"})";
    add("activity_100k/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                checked(dispatch(*large, "get_activity", std::string_view(activity_args))));
        }
    });
    add("activity_100k/floor", [&](benchmark::State& state) {
        RawStatement query(raw_100k,
                           "SELECT date, COUNT(*), SUM(LENGTH(content)) FROM diary_entries "
                           "WHERE date BETWEEN ?1 AND ?2 GROUP BY date");
        for (auto _ : state) {
            query.bind_text(1, "2016-01-01");
            query.bind_text(2, "2026-12-31");
            long long total = 0;
            while (query.step()) {
                total += query.integer(1) + query.integer(2) +
                         static_cast<long long>(query.text(0).size());
            }
            query.reset();
            benchmark::DoNotOptimize(total);
        }
    });

    // The dashboard's goal figures: every day's characters, against the plain sum of each day's.
    checked(dispatch(*large, "save_habits",
                     std::string_view(R"({"habits":{"daily_goal":500,"daily_question":true,)"
                                      R"("reminder":false,"reminder_time":"20:00"}})")));
    add("goal_stats_100k/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                checked(dispatch(*large, "get_goal_stats", std::string_view("{}"))));
        }
    });
    add("goal_stats_100k/floor", [&](benchmark::State& state) {
        RawStatement query(raw_100k,
                           "SELECT date, SUM(LENGTH(content)) FROM diary_entries GROUP BY date");
        for (auto _ : state) {
            long long total = 0;
            while (query.step()) {
                total += query.integer(1) + static_cast<long long>(query.text(0).size());
            }
            query.reset();
            benchmark::DoNotOptimize(total);
        }
    });

    add("tag_stats_100k/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                checked(dispatch(*large, "get_tag_stats", std::string_view("{}"))));
        }
    });
    add("tag_stats_100k/floor", [&](benchmark::State& state) {
        RawStatement query(raw_100k, "SELECT tags FROM diary_entries");
        for (auto _ : state) {
            std::size_t pieces = 0;
            while (query.step()) {
                const std::string tags = query.text(0);
                std::string_view rest = tags;
                for (auto comma = rest.find(','); comma != std::string_view::npos;
                     comma = rest.find(',')) {
                    pieces += comma == 0 ? 0 : 1;
                    rest.remove_prefix(comma + 1);
                }
                pieces += rest.empty() ? 0 : 1;
            }
            query.reset();
            benchmark::DoNotOptimize(pieces);
        }
    });

    // A tag one entry in ten carries, renamed back and forth; the floor is one UPDATE of the
    // same rows in one transaction, on its own copy of the diary.
    auto retag_rows = large_rows;
    for (std::size_t index = 0; index < retag_rows.size(); index += 10) {
        Row& row = retag_rows[index];
        row.tags += row.tags.empty() ? "散步" : ", 散步";
    }
    const auto retagged = open_diary(workspace.diary("rename"), retag_rows, production_argon2_cost);
    const auto retagged_floor =
        open_diary(workspace.diary("rename-floor"), retag_rows, production_argon2_cost);
    RawConnection raw_retagged(retagged_floor->db.path());
    const std::array<std::string, 2> walk_names{"散步", "漫步"};
    // Each side's turn outlives a run of repetitions: the tag stands as the last one left it.
    std::size_t ours_turn = 0;
    std::size_t floor_turn = 0;
    add("rename_tag_100k/ours", [&](benchmark::State& state) {
        std::size_t& turn = ours_turn;
        for (auto _ : state) {
            const std::string args = nlohmann::json{
                {"from", walk_names.at(turn % 2)},
                {"to", walk_names.at((turn + 1) %
                                     2)}}.dump();
            const std::string counts =
                checked(dispatch(*retagged, "rename_tag", std::string_view(args)));
            if (nlohmann::json::parse(counts).at("entries") != retag_rows.size() / 10) {
                throw std::runtime_error("rename_tag rewrote another number of entries: " + counts);
            }
            ++turn;
        }
    });
    add("rename_tag_100k/floor", [&](benchmark::State& state) {
        std::size_t& turn = floor_turn;
        RawStatement update(raw_retagged,
                            "UPDATE diary_entries SET tags=replace(tags, ?1, ?2), updated_at=?3 "
                            "WHERE instr(tags, ?1) > 0");
        for (auto _ : state) {
            raw_retagged.execute("BEGIN");
            update.reset();
            update.bind_text(1, walk_names.at(turn % 2));
            update.bind_text(2, walk_names.at((turn + 1) % 2));
            update.bind_text(3, "2026-12-16T08:00:00+00:00");
            update.run();
            raw_retagged.execute("COMMIT");
            ++turn;
        }
    });

    const std::string exported =
        nlohmann::json::parse(checked(dispatch(*large, "export_data", std::string_view("{}"))))
            .get<std::string>();
    add("export_100k/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                checked(dispatch(*large, "export_data", std::string_view("{}"))));
        }
    });
    add("export_100k/floor", [&](benchmark::State& state) {
        RawStatement query(raw_100k, all_entries_sql);
        for (auto _ : state) {
            benchmark::DoNotOptimize(read_rows(query));
            std::string written(exported);
            benchmark::DoNotOptimize(written);
        }
    });

    add("backup_10k/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                checked(dispatch(*small, "create_backup", std::string_view("{}"))));
            state.PauseTiming();
            clear_backups(*small);
            state.ResumeTiming();
        }
    });
    const std::filesystem::path floor_copy = workspace.diary("backup-floor");
    add("backup_10k/floor", [&](benchmark::State& state) {
        for (auto _ : state) {
            backup_file(raw_10k, floor_copy);
            state.PauseTiming();
            remove_database_files(floor_copy);
            state.ResumeTiming();
        }
    });

    // The same diary with 1,000 photos, each a display copy and a thumbnail of typical sizes,
    // all kept by a first backup, as the daily backup finds them on a day that added none.
    const auto photographed =
        open_diary(workspace.diary("10k-photos"), small_rows, production_argon2_cost);
    write_photo_files(photographed->photos.folder(), 1000);
    checked(dispatch(*photographed, "create_backup", std::string_view("{}")));
    add("backup_10k_1000_photos/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            const std::string made =
                checked(dispatch(*photographed, "create_backup", std::string_view("{}")));
            state.PauseTiming();
            const auto name =
                BackupName::parse(nlohmann::json::parse(made).at("name").get<std::string>());
            if (!name || !photographed->backups.remove(*name)) {
                state.SkipWithError("cannot delete the bench backup");
                break;
            }
            state.ResumeTiming();
        }
    });

    // The diary restores a backup of itself: the same 10,000 entries replace the same 10,000.
    // Restoring locks it, so it is unlocked again outside the timing; the backups that the
    // restore and that unlock write are deleted there too.
    const auto restored =
        open_diary(workspace.diary("restore"), small_rows, production_argon2_cost);
    const std::string restore_source =
        nlohmann::json::parse(checked(dispatch(*restored, "create_backup", std::string_view("{}"))))
            .at("name")
            .get<std::string>();
    const std::string restore_args = nlohmann::json{{"name", restore_source}}.dump();
    add("restore_10k/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            checked(dispatch(*restored, "restore_backup", std::string_view(restore_args)));
            state.PauseTiming();
            checked(dispatch(*restored, "unlock", std::string_view(password_args)));
            clear_backups_except(*restored, restore_source);
            state.ResumeTiming();
        }
    });

    // Each repetition imports into a diary of its own that has just been set up, and the floor
    // inserts into a file that has just been created, both made and deleted outside the timing.
    const std::string import_args = nlohmann::json{{"json", exported}}.dump();
    int import_serial = 0;
    add("import_100k/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            const std::string folder = "import-" + std::to_string(++import_serial);
            auto diary = open_diary(workspace.diary(folder), {}, production_argon2_cost);
            state.ResumeTiming();
            const std::string counts =
                checked(dispatch(*diary, "import_data", std::string_view(import_args)));
            state.PauseTiming();
            if (nlohmann::json::parse(counts).at("added") != large_rows.size()) {
                throw std::runtime_error("the import did not add every entry: " + counts);
            }
            diary.reset();
            std::filesystem::remove_all(workspace.file(folder));
            state.ResumeTiming();
        }
    });
    add("import_100k/floor", [&](benchmark::State& state) {
        for (auto _ : state) {
            state.PauseTiming();
            const std::string folder = "import-" + std::to_string(++import_serial);
            const std::filesystem::path path = workspace.diary(folder);
            if (!Database::open(path)) {
                throw std::runtime_error("cannot create the bench database");
            }
            auto connection = std::make_unique<RawConnection>(path);
            state.ResumeTiming();
            connection->execute("BEGIN");
            {
                RawStatement insert(
                    *connection,
                    "INSERT INTO diary_entries "
                    "(id,title,content,mood,weather,tags,date,created_at,updated_at) "
                    "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)");
                for (const Row& row : large_rows) {
                    insert.bind_row(row);
                    insert.run();
                }
            }
            connection->execute("COMMIT");
            state.PauseTiming();
            connection.reset();
            std::filesystem::remove_all(workspace.file(folder));
            state.ResumeTiming();
        }
    });

    const auto sealed_10k = open_sealed_diary(workspace.diary("10k-sealed"), small_rows);
    const auto sealed_100k = open_sealed_diary(workspace.diary("100k-sealed"), large_rows);
    add("get_entries_10k_enc/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                checked(dispatch(*sealed_10k, "get_entries", std::string_view("{}"))));
        }
    });
    add("search_100k_enc/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                checked(dispatch(*sealed_100k, "search_entries", std::string_view(search_args))));
        }
    });
    add("dashboard_100k_enc/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                checked(dispatch(*sealed_100k, "get_dashboard", std::string_view("{}"))));
        }
    });

    // Each repetition seals the plain diary; opening it again happens outside the timing.
    const auto switched = open_diary(workspace.diary("switch"), small_rows, production_argon2_cost);
    add("set_encryption_10k/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            checked(dispatch(*switched, "set_encryption", std::string_view(R"({"enabled":true})")));
            state.PauseTiming();
            checked(
                dispatch(*switched, "set_encryption", std::string_view(R"({"enabled":false})")));
            state.ResumeTiming();
        }
    });
    const auto switch_floor =
        open_diary(workspace.diary("switch-floor"), small_rows, production_argon2_cost);
    RawConnection raw_switch(switch_floor->db.path());
    const std::vector<Row> sealed_size_rows = sealed_sizes(small_rows);
    add("set_encryption_10k/floor", [&](benchmark::State& state) {
        for (auto _ : state) {
            rewrite_texts(raw_switch, sealed_size_rows);
            state.PauseTiming();
            rewrite_texts(raw_switch, small_rows);
            state.ResumeTiming();
        }
    });

    if (!run_pairs(collector, pairs)) {
        return 1;
    }
    return 0;
}

}  // namespace

}  // namespace quillnest::bench

int main(int argc, char** argv) {
    return quillnest::bench::bench_main(argc, argv, quillnest::bench::run);
}
