// Any bytes as the mood tracker's CSV export: the reader answers without crashing, every entry it
// reads is whole and settles, has a mood, no weather, and no title or note longer than the file;
// and a note's HTML never turns into more text than it was.
#include "fuzz_support.hpp"
#include "import/daylio_reader.hpp"
#include "import/note_html.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the fuzzer's bytes
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (quillnest::note_markdown(text).size() > size || quillnest::note_line(text).size() > size) {
        std::abort();
    }
    const auto journal =
        quillnest::fuzz::read_journal_file(data, size, "daylio.csv", quillnest::read_daylio);
    if (!journal) {
        return 0;
    }
    for (const quillnest::DiaryEntry& entry : journal->entries) {
        if (entry.mood.empty() || entry.updated_at < entry.created_at ||
            entry.title.size() > size || entry.content.size() > size || !entry.weather.empty()) {
            std::abort();
        }
    }
    return 0;
}
