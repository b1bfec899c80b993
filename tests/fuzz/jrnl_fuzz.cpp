// Any bytes as the command-line journal's export, one JSON file alone: the reader answers without
// crashing, and every entry it gives is whole and settles.
#include "fuzz_support.hpp"
#include "import/jrnl_reader.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillnest::fuzz::read_journal_file(data, size, "journal.json", quillnest::read_jrnl);
    return 0;
}
