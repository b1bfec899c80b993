// Any bytes as one month of the GTK diary's data folder: the reader answers without crashing,
// and every entry it gives is a day of that month with its texts whole and its times in order.
#include "import/journal_entries.hpp"
#include "import/rednotebook_reader.hpp"
#include "import/source_files.hpp"

#include <unistd.h>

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

// The data folder every input is written into, made once and removed when the run ends.
class DataFolder {
  public:
    DataFolder() {
        std::string name = (fs::temp_directory_path() / "rednotebook_fuzz.XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) {
            std::abort();
        }
        m_path = name;
    }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    DataFolder(DataFolder&&) = delete;
    DataFolder& operator=(DataFolder&&) = delete;
    ~DataFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

    [[nodiscard]] const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const DataFolder folder;
    {
        std::ofstream month(folder.path() / "2024-03.txt", std::ios::binary | std::ios::trunc);
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the fuzzer's bytes
        month.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!month) {
            std::abort();
        }
    }
    const auto files = quillnest::SourceFiles::open(folder.path());
    if (!files) {
        std::abort();
    }
    auto journal = quillnest::read_rednotebook(*files, {});
    if (!journal) {
        return 0;
    }
    for (const quillnest::DiaryEntry& entry : journal->entries) {
        if (!entry.date.starts_with("2024-03-") || entry.date.size() != 10 ||
            entry.id !=
                quillnest::derived_entry_id(quillnest::JournalFormat::RedNotebook, entry.date) ||
            entry.updated_at < entry.created_at) {
            std::abort();
        }
    }
    // A month that read as text settles: every text the entries took from it is UTF-8.
    if (!quillnest::settle_journal(*journal)) {
        std::abort();
    }
    return 0;
}
