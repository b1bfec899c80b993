#pragma once

#include "base/decoded.hpp"
#include "import/journal.hpp"
#include "import/source_files.hpp"

namespace quillnest {

// A folder or ZIP archive of notes, or one note: every `.md`, `.markdown` or `.txt` file that
// is not hidden is one entry. Its fields come from YAML front matter where it has some (this
// diary's own export writes all of them, so it reads back as it was), else its date from its
// name (`2024-03-01 标题.md`, `20240301.md`, `2024/03/01.md`) and its title from its first
// `# ` heading or its name. Images it links to inside the journal come in as its photos.
Decoded<Journal> read_markdown(const SourceFiles& files, const JournalContext& context);

}  // namespace quillnest
