#pragma once

#include "archive/diary_archive.hpp"
#include "base/decoded.hpp"
#include "models/diary_entry.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace quillnest {

// The diary as Markdown that any program opens, in a ZIP archive: one file an entry,
// `YYYY/MM/YYYY-MM-DD <title>.md` (the title made a name every file system takes, and told
// apart from a name already given), holding its fields as YAML front matter and then its text as
// typed, each link to a photo pointing at the display copy under `media/`. `read_markdown` reads
// it back to the same entries. Entries whose date is not a date go under `无日期/`.
//
// Like the archive of `export_archive`, it is made in memory: the entries' text once packed, and
// the photos' bytes, which the caller holds as well.
Decoded<std::string> markdown_archive(const std::vector<DiaryEntry>& entries,
                                      const std::vector<ArchivePhoto>& photos,
                                      std::chrono::system_clock::time_point made);

}  // namespace quillnest
