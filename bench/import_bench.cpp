// Other journals in and Markdown out, each beside the diary's own form of the same work: the
// commercial journal's export of 10,000 entries against import_data of the same entries as this
// diary's export document, and the Markdown archive against export_data of the same diary
// written as one ZIP.
#include "app/dispatch.hpp"
#include "archive/zip_writer.hpp"
#include "base/private_files.hpp"
#include "bench_diary.hpp"
#include "collector.hpp"
#include "commands/app_state.hpp"
#include "data_set.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillnest::bench {

namespace {

constexpr std::size_t journal_entries = 10'000;

constexpr std::array pairs{
    Pair{"import_journal_10k", 1.30},
    Pair{"export_markdown_10k", 1.50},
};

std::string upper_hex_uuid(std::mt19937_64& random) {
    std::string hex;
    for (const char c : seeded_uuid(random)) {
        if (c != '-') {
            hex.push_back(static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c));
        }
    }
    return hex;
}

// The rows as the commercial journal exports them: a title line and the text, its instants in
// UTC, the zone it was written in, tags and the weather.
std::string journal_export(const std::vector<Row>& rows) {
    std::mt19937_64 random(7);
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const Row& row : rows) {
        entries.push_back({{"uuid", upper_hex_uuid(random)},
                           {"creationDate", row.date + "T01:30:00Z"},
                           {"modifiedDate", row.date + "T02:00:00Z"},
                           {"timeZone", "Asia/Shanghai"},
                           {"starred", false},
                           {"text", "# " + row.title + "\n\n" + row.content},
                           {"tags", nlohmann::ordered_json::array({"工作", "生活"})},
                           {"weather", {{"conditionsDescription", "Clear"}}}});
    }
    const nlohmann::ordered_json journal = {{"metadata", {{"version", "1.0"}}},
                                            {"entries", std::move(entries)}};
    ZipWriter writer(std::chrono::system_clock::now());
    if (!writer.add("Journal.json", journal.dump(), ZipMethod::Deflated)) {
        throw std::runtime_error("cannot pack the journal");
    }
    return writer.finish();
}

int run(int argc, char** argv) {
    initialize(argc, argv);
    const Workspace workspace;
    Collector collector;
    const std::vector<Row> rows = make_rows(journal_entries);

    const std::filesystem::path journal = workspace.file("journal.zip");
    if (!write_private_file(journal, journal_export(rows))) {
        throw std::runtime_error("cannot write the journal");
    }
    const std::string import_args =
        nlohmann::json{{"path", journal.string()}, {"format", "dayone"}}.dump();
    // The floor's document holds the very entries the journal import stores.
    std::string document;
    {
        const auto scratch = open_diary(workspace.diary("scratch"), {}, production_argon2_cost);
        checked(dispatch(*scratch, "import_from", std::string_view(import_args)));
        document = nlohmann::json::parse(
                       checked(dispatch(*scratch, "export_data", std::string_view("{}"))))
                       .get<std::string>();
    }
    const std::string document_args = nlohmann::json{{"json", document}}.dump();

    // Each repetition imports into a diary of its own that has just been set up, made and
    // deleted outside the timing.
    int serial = 0;
    const auto into_fresh_diary = [&](const std::string& command, const std::string& args) {
        return [&, command, args](benchmark::State& state) {
            for (auto _ : state) {
                state.PauseTiming();
                const std::string folder = "import-" + std::to_string(++serial);
                auto diary = open_diary(workspace.diary(folder), {}, production_argon2_cost);
                state.ResumeTiming();
                const std::string counts =
                    checked(dispatch(*diary, command, std::string_view(args)));
                state.PauseTiming();
                if (nlohmann::json::parse(counts).at("added") != journal_entries) {
                    throw std::runtime_error(command + " did not add every entry: " + counts);
                }
                diary.reset();
                std::filesystem::remove_all(workspace.file(folder));
                state.ResumeTiming();
            }
        };
    };
    add("import_journal_10k/ours", into_fresh_diary("import_from", import_args));
    add("import_journal_10k/floor", into_fresh_diary("import_data", document_args));

    const auto diary = open_diary(workspace.diary("export"), rows, production_argon2_cost);
    const std::filesystem::path markdown = workspace.file("markdown.zip");
    const std::string markdown_args = nlohmann::json{{"path", markdown.string()}}.dump();
    add("export_markdown_10k/ours", [&](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                checked(dispatch(*diary, "export_markdown", std::string_view(markdown_args))));
        }
    });
    const std::filesystem::path plain = workspace.file("plain.zip");
    add("export_markdown_10k/floor", [&](benchmark::State& state) {
        for (auto _ : state) {
            const std::string exported =
                nlohmann::json::parse(
                    checked(dispatch(*diary, "export_data", std::string_view("{}"))))
                    .get<std::string>();
            ZipWriter writer(std::chrono::system_clock::now());
            if (!writer.add("diary_export.json", exported, ZipMethod::Deflated) ||
                !replace_file(plain, writer.finish())) {
                throw std::runtime_error("cannot write the plain archive");
            }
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
