// Any bytes as the commercial journal's export, one JSON file alone (or a ZIP, when the bytes
// begin as one): the reader answers without crashing, and every entry it gives is whole and
// settles.
#include "fuzz_support.hpp"
#include "import/dayone_reader.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quillnest::fuzz::read_journal_file(data, size, "Journal.json", quillnest::read_dayone);
    return 0;
}
