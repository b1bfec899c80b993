#pragma once

#include "models/diary_entry.hpp"
#include "models/import_document.hpp"
#include "models/journal_import.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// The journals an import reads, each named in `preview_import`'s answer and `import_from`'s
// argument by the word beside it.
enum class JournalFormat {
    DayOne,       // "dayone": a commercial journal's JSON export, zipped with its photos
    Jrnl,         // "jrnl": the command-line journal's JSON export
    RedNotebook,  // "rednotebook": the Python GTK diary's data folder, a YAML file a month
    Daylio,       // "daylio": a mood tracker's CSV export
    Markdown,  // "markdown": a folder or ZIP of Markdown or text files, this diary's own included
};

std::string_view format_name(JournalFormat format);
// The format a word names, or nothing for any other word.
std::optional<JournalFormat> format_named(std::string_view name);

// A photo an entry refers to: the id its content names (`media:<id>`), and where its file is:
// a name in the journal's files, or a file of its own on this computer that the journal links to.
struct JournalPhoto {
    std::string id;
    std::string name;
    bool outside = false;

    friend bool operator==(const JournalPhoto&, const JournalPhoto&) = default;
};

// A journal as read, before anything of the diary changes: its entries with their ids, dates
// and instants settled, each photo once, and what was left out.
struct Journal {
    JournalFormat format = JournalFormat::Markdown;
    std::vector<DiaryEntry> entries;
    std::vector<JournalPhoto> photos;
    std::vector<Skipped> skipped;
};

// What a reader needs beyond the journal's files: the diary's default mood, for entries whose
// mood is not known here; and where each entry goes the moment it is added, when it is to be
// stored while the rest is still read. The stream never restarts.
struct JournalContext {
    std::string default_mood = "😊";
    EntrySink* stream = nullptr;
};

}  // namespace quillnest
