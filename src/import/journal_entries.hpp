#pragma once

#include "base/decoded.hpp"
#include "import/journal.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// An entry's id made from its identity in the journal (its uuid, or its file and date): the same
// entry of the same journal always gets the same id, so that importing a journal again finds
// the entries it brought before. Shaped as the diary's other ids, a version-4 UUID.
std::string derived_entry_id(JournalFormat format, std::string_view identity);
// A photo's id made from its identity (its checksum in the journal, or its file's contents).
std::string derived_photo_id(std::string_view identity);

// The tags as the diary writes them, "a, b": each trimmed, a comma inside one turned into "，"
// (the comma parts the diary's tags), empty ones dropped, each once in first-seen order.
std::string tag_text(const std::vector<std::string>& tags);

// "条目 2024-03-01“title”", the title cut short, for what a reason is about.
std::string entry_label(const DiaryEntry& entry);

// The line (counted from 1) that the byte at `offset` stands on.
std::size_t line_at(std::string_view text, std::size_t offset);
// "<file> 第 <line> 行: <what>", the form every reason with a line takes.
std::string line_reason(std::string_view file, std::size_t line, std::string_view what);
// The reason for a file that is not UTF-8 text, naming the line of the first bad byte.
Decoded<void> check_text(std::string_view text, std::string_view file);

// Counts one more entry of the journal before it is added; the reason, naming the file and, where
// the entry has one (not an element of a JSON document already read), its line, once there would
// be more than an import takes.
Decoded<void> count_entry(const Journal& journal, std::string_view file,
                          std::optional<std::size_t> line = std::nullopt);

// Adds an entry to the journal, and hands a copy to the context's stream when there is one. An
// entry once added is not changed again by its reader.
void add_entry(Journal& journal, const JournalContext& context, DiaryEntry entry);

// The journal made ready to merge: entries of one id kept once (the one changed last, the others
// reported), photos listed once, every text checked as UTF-8, every date and instant a real one
// of the years an import takes, an entry's update never before its creation. True when the
// entries stand as they were added, none dropped and none changed. The reason names the entry.
Decoded<bool> settle_journal(Journal& journal);

}  // namespace quillnest
