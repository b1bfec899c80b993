// Any bytes as one note in a folder of its own: the reader answers without crashing; an entry it
// reads is whole (a real day, instants in the diary's form, an id of its shape), and the Markdown
// export of that entry reads back as the same entry, which holds the front matter's quoting to
// every text a note can give.
#include "base/clock.hpp"
#include "base/private_files.hpp"
#include "fuzz_support.hpp"
#include "import/journal_time.hpp"
#include "import/markdown_export.hpp"
#include "import/markdown_reader.hpp"
#include "media/photo_id.hpp"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The note's folder and the export's, made once in the run's scratch folder.
const fs::path& folder(const char* name) {
    static const fs::path notes = [] {
        std::error_code error;
        fs::create_directory(quillnest::fuzz::scratch_folder() / "notes", error);
        fs::create_directory(quillnest::fuzz::scratch_folder() / "export", error);
        if (error) {
            std::abort();
        }
        return quillnest::fuzz::scratch_folder() / "notes";
    }();
    static const fs::path exported = quillnest::fuzz::scratch_folder() / "export";
    return std::string_view(name) == "notes" ? notes : exported;
}

std::optional<quillnest::Journal> read_folder(const fs::path& path) {
    auto files = quillnest::SourceFiles::open(path);
    if (!files) {
        std::abort();
    }
    auto journal = quillnest::read_markdown(*files, {});
    if (!journal) {
        return std::nullopt;
    }
    return std::move(*journal);
}

bool is_whole(const quillnest::DiaryEntry& entry) {
    const auto date = quillnest::parse_date(entry.date);
    return date && quillnest::date_text(*date) == entry.date && quillnest::is_photo_id(entry.id) &&
           quillnest::parse_instant(entry.created_at) && quillnest::parse_instant(entry.updated_at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the fuzzer's bytes
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const fs::path notes = folder("notes");
    if (!quillnest::write_private_file(notes / "2024-03-01 note.md", bytes)) {
        std::abort();
    }
    const auto journal = read_folder(notes);
    if (!journal) {
        return 0;
    }
    // The name gives a day, and the folder holds no image.
    if (journal->entries.size() != 1 || !journal->photos.empty() ||
        !is_whole(journal->entries.front())) {
        std::abort();
    }
    const quillnest::DiaryEntry& entry = journal->entries.front();

    const auto archive = quillnest::markdown_archive({entry}, {}, {});
    const fs::path exported = folder("export") / "diary.zip";
    if (!archive || !quillnest::write_private_file(exported, *archive)) {
        std::abort();
    }
    const auto again = read_folder(exported);
    if (!again || again->entries.size() != 1) {
        std::abort();
    }
    quillnest::DiaryEntry back = again->entries.front();
    // A link that found nothing from the note's folder is kept as written, and from the
    // export's folder it may name a photo of the export's own form, which is then read as one.
    if (entry.content.find("media/") != std::string::npos ||
        entry.content.find('%') != std::string::npos) {
        back.content = entry.content;
    }
    if (back != entry) {
        std::abort();
    }
    return 0;
}
