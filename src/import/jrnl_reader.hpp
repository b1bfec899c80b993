#pragma once

#include "base/decoded.hpp"
#include "import/journal.hpp"
#include "import/source_files.hpp"

namespace quillnest {

// The command-line journal's JSON export, one file: entries with a title, a body, the local date
// and minute they were written, tags and a star. An entry's identity is its minute and its place
// among the entries of that minute, so a changed title or body updates it.
Decoded<Journal> read_jrnl(const SourceFiles& files, const JournalContext& context);

}  // namespace quillnest
