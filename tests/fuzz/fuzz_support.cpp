/*
 * Writes one fuzzer input to a file, runs a journal reader on it and aborts when the result breaks
 * what a journal must hold. The bytes go through write_input into the scratch folder, SourceFiles
 * opens them there, and the reader both streams entries into a Recorded sink and returns a
 * journal, so that the two can be compared. The entries are then checked and a copy of the journal
 * is settled. The application state is a separate path with its own directory. Both directories
 * belong to function-local statics, made on first use and kept between inputs.
 */
#include "fuzz_support.hpp"

#include "import/journal_entries.hpp"
#include "import/journal_time.hpp"
#include "media/photo_id.hpp"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace quillnest::fuzz {

namespace {

// Every entry a reader streams, in its order; a journal's stream never restarts.
class Recorded final : public EntrySink {
  public:
    void entry(DiaryEntry entry) override { entries.push_back(std::move(entry)); }
    void restart() override { std::abort(); }

    std::vector<DiaryEntry> entries;
};

// A database in a fresh temporary directory, removed when the fuzzer exits.
struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillnest-fuzz-XXXXXX");
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // writable buffer, and pattern holds the real path afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp");
        }
        directory = pattern;
        auto database = Database::open(directory / "quillnest.db");
        if (!database) {
            throw std::runtime_error(database.error().display());
        }
        // 8 KiB is the least memory Argon2 accepts for one lane.
        state = std::make_unique<AppState>(std::move(*database), std::make_shared<SystemClock>(),
                                           Argon2Cost{.memory_kib = 8, .passes = 1, .lanes = 1});
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    Scratch(Scratch&&) = delete;
    Scratch& operator=(Scratch&&) = delete;
    ~Scratch() {
        // Members are destroyed only after this body, so the state is released by hand first,
        // before the directory holding its database goes.
        state.reset();
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    std::filesystem::path directory;
    std::unique_ptr<AppState> state;
};

}  // namespace

AppState& shared_state() {
    static Scratch scratch;
    return *scratch.state;
}

const std::filesystem::path& scratch_folder() {
    // Removed when the fuzzer exits.
    struct Folder {
        Folder() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "quillnest-fuzz-files-XXXXXX");
            if (mkdtemp(pattern.data()) == nullptr) {
                std::abort();
            }
            path = pattern;
        }
        Folder(const Folder&) = delete;
        Folder& operator=(const Folder&) = delete;
        Folder(Folder&&) = delete;
        Folder& operator=(Folder&&) = delete;
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::filesystem::path path;
    };
    static const Folder folder;
    return folder.path;
}

std::filesystem::path write_input(const std::uint8_t* data, std::size_t size,
                                  std::string_view file) {
    // The name must be relative: joining an absolute path would replace the scratch folder.
    const std::filesystem::path path = scratch_folder() / file;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the fuzzer's bytes
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::abort();
    }
    return path;
}

std::optional<Journal> read_journal_file(const std::uint8_t* data, std::size_t size,
                                         std::string_view file, JournalReader read) {
    // Bytes that begin as a ZIP archive are opened as one, and may not open at all.
    const auto files = SourceFiles::open(write_input(data, size, file));
    if (!files) {
        return std::nullopt;
    }
    Recorded recorded;
    auto journal = read(*files, JournalContext{.default_mood = "😊", .stream = &recorded});
    if (!journal) {
        return std::nullopt;
    }
    // What is stored while the journal is read is the journal as read.
    if (recorded.entries != journal->entries) {
        std::abort();
    }
    for (const DiaryEntry& entry : journal->entries) {
        if (!is_photo_id(entry.id) || !parse_date(entry.date) || !parse_instant(entry.created_at) ||
            !parse_instant(entry.updated_at)) {
            std::abort();
        }
    }
    // What the import does next takes whatever the reader gave.
    Journal settled = *journal;
    const auto as_added = settle_journal(settled);
    // Failing to settle aborts. A true answer promises that the entries were left as they were, so
    // a difference then aborts too; after false they may differ.
    if (!as_added || (*as_added && settled.entries != journal->entries)) {
        std::abort();
    }
    return std::move(*journal);
}

}  // namespace quillnest::fuzz
