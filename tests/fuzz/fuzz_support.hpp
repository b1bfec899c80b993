#pragma once

#include "commands/app_state.hpp"
#include "import/journal.hpp"
#include "import/source_files.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace quillnest::fuzz {

// One application state for the whole run, on a database in a fresh temporary directory, with
// Argon2 costs small enough for millions of calls.
AppState& shared_state();

// A folder in the temporary directory for the whole run, removed when the fuzzer exits.
const std::filesystem::path& scratch_folder();

// Writes the fuzzer's bytes to `file` (a name in `scratch_folder()`, replacing what was there);
// aborts when it cannot.
std::filesystem::path write_input(const std::uint8_t* data, std::size_t size,
                                  std::string_view file);

using JournalReader = Decoded<Journal> (*)(const SourceFiles&, const JournalContext&);

// The bytes as the one file `file` of a journal, read by `read`; nothing when the files do not
// open or the reader refuses them. Every entry it gives must have an id of the diary's shape, a
// real date and instants the diary reads, and the journal must settle: anything else aborts.
std::optional<Journal> read_journal_file(const std::uint8_t* data, std::size_t size,
                                         std::string_view file, JournalReader read);

}  // namespace quillnest::fuzz
