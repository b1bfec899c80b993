// Any bytes as the mood tracker's CSV export: the reader answers without crashing, and every
// entry it reads has an id, a date and instants of the diary's shapes, and no title or note
// longer than the file. A note's HTML never turns into more text than it was.
#include "import/daylio_reader.hpp"
#include "import/note_html.hpp"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The folder the input is written into, removed when the fuzzer exits.
struct Scratch {
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "quillnest-daylio-fuzz-XXXXXX");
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
        fs::remove_all(directory, ignored);
    }

    fs::path directory;
};

bool is_instant(std::string_view text) {
    return text.size() == 25 && text[10] == 'T' && text.ends_with("+00:00");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Scratch scratch;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the fuzzer's bytes
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (quillnest::note_markdown(text).size() > size || quillnest::note_line(text).size() > size) {
        std::abort();
    }

    const fs::path path = scratch.directory / "daylio.csv";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) {
            std::abort();
        }
    }
    // Bytes that begin as a ZIP archive are opened as one, and may not open.
    auto files = quillnest::SourceFiles::open(path);
    if (!files) {
        return 0;
    }
    const auto journal = quillnest::read_daylio(*files, quillnest::JournalContext{});
    if (!journal) {
        return 0;
    }
    for (const quillnest::DiaryEntry& entry : journal->entries) {
        if (entry.id.size() != 36 || entry.date.size() != 10 || entry.mood.empty() ||
            !is_instant(entry.created_at) || !is_instant(entry.updated_at) ||
            entry.updated_at < entry.created_at || entry.title.size() > size ||
            entry.content.size() > size || !entry.weather.empty()) {
            std::abort();
        }
    }
    return 0;
}
