#pragma once

#include "base/decoded.hpp"
#include "import/journal.hpp"
#include "import/source_files.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillnest {

// A journal read whole, with the files its photos are still to be read from, and whether its
// entries stand as the reader added them (see `settle_journal`).
struct OpenedJournal {
    SourceFiles files;
    Journal journal;
    bool entries_as_added = true;
};

// Reads the journal at `path` (a file or a folder) as `format`, or as the format its files show
// when none is given; nothing of the diary is touched. The context's stream, when it has one, is
// handed each entry as it is read. The reason, in the person's words, names
// the file and where it can the line.
Decoded<OpenedJournal> read_journal(const std::filesystem::path& path,
                                    std::optional<JournalFormat> format,
                                    const JournalContext& context);

// The format the files show, or nothing when they show none of them.
std::optional<JournalFormat> recognise_format(const SourceFiles& files);

// A photo's bytes, at most as many as any added photo may have.
Decoded<std::string> read_photo(const SourceFiles& files, const JournalPhoto& photo);

}  // namespace quillnest
