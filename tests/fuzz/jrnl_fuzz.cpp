// Any bytes as the command-line journal's export, one JSON file alone: the reader answers without
// crashing, and every entry it gives has a real date, an id of the diary's shape and instants the
// diary can read, and the journal settles.
#include "import/journal_entries.hpp"
#include "import/journal_time.hpp"
#include "import/jrnl_reader.hpp"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

// One folder for the whole run, removed when the fuzzer exits; each input replaces its file.
struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillnest-fuzz-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        directory = pattern;
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    Scratch(Scratch&&) = delete;
    Scratch& operator=(Scratch&&) = delete;
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    std::filesystem::path directory;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Scratch scratch;
    const std::filesystem::path file = scratch.directory / "journal.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the fuzzer's bytes
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) {
            std::abort();
        }
    }
    // Bytes that begin as a ZIP archive are opened as one, and may not open at all.
    const auto files = quillnest::SourceFiles::open(file);
    if (!files) {
        return 0;
    }
    auto journal = quillnest::read_jrnl(*files, quillnest::JournalContext{});
    if (!journal) {
        return 0;
    }
    for (const quillnest::DiaryEntry& entry : journal->entries) {
        if (entry.id.size() != 36 || !quillnest::parse_date(entry.date) ||
            !quillnest::parse_instant(entry.created_at) ||
            !quillnest::parse_instant(entry.updated_at)) {
            std::abort();
        }
    }
    // What the caller does next takes whatever the reader gave: its texts are UTF-8 and its
    // dates in the years an import takes.
    if (!quillnest::settle_journal(*journal)) {
        std::abort();
    }
    return 0;
}
