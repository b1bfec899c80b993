#pragma once

#include "base/decoded.hpp"
#include "import/journal.hpp"
#include "import/source_files.hpp"

namespace quillnest {

// The Python GTK diary's data folder: a YAML file a month at its top, `YYYY-MM.txt`, mapping each
// day to its text (txt2tags markup) and its tags. One entry a day that has text or tags, its
// date from the file's name and the day; images it links to on this computer become photos.
Decoded<Journal> read_rednotebook(const SourceFiles& files, const JournalContext& context);

}  // namespace quillnest
