#pragma once

#include "base/decoded.hpp"
#include "import/journal.hpp"
#include "import/source_files.hpp"

namespace quillnest {

// The commercial journal's JSON export: a ZIP archive or its unpacked folder with one
// `<journal>.json` a journal at the top and the photos under `photos/<md5>.<type>`, or one such
// JSON file alone. Every journal's entries come in; an entry's uuid is its identity.
Decoded<Journal> read_dayone(const SourceFiles& files, const JournalContext& context);

}  // namespace quillnest
