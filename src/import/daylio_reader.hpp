#pragma once

#include "base/decoded.hpp"
#include "import/journal.hpp"
#include "import/source_files.hpp"

namespace quillnest {

// The mood tracker's CSV export: the only file chosen, or the first CSV file at the top of a
// folder or archive (any other is reported). Its columns are found by the names of its header
// row, in either of the shapes the app has written,
// `full_date,date,weekday,time,mood,activities,note_title,note` or the older
// `year,date,weekday,time,mood,activities,note`, in any order. Each row is one entry, written at
// its date and time on this computer's clock; the five moods the app comes with become emoji,
// the activities tags, and the note's HTML Markdown. The reason names the file and the line.
Decoded<Journal> read_daylio(const SourceFiles& files, const JournalContext& context);

}  // namespace quillnest
