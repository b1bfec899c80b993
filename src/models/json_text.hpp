#pragma once

#include "models/diary_entry.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace quillnest {

// Writers for the long answers, byte for byte what nlohmann::json's dump() writes for the same
// values, without building a JSON value first: 100,000 entries are written row by row as they
// are read. Every text they take has been checked as UTF-8 already (database reads refuse
// anything else).

// `text` as a JSON string literal: quotes, backslashes and control characters escaped, every
// other byte kept.
void append_json_string(std::string& out, std::string_view text);

// One entry as the page receives it: a compact JSON object, members in the record's own order.
void append_json(std::string& out, const DiaryEntryView& entry);

// Text built from many small pieces and joined once at the end. Growing one long string instead
// would copy it again at every doubling and touch twice the memory.
class PieceText {
  public:
    // Adds one finished piece.
    void append(std::string_view piece);
    [[nodiscard]] std::string join() &&;
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] const std::vector<std::string>& chunks() const { return m_chunks; }

  private:
    std::vector<std::string> m_chunks;
};

// The text as one JSON string, the pieces escaped one after another.
void append_json_string(std::string& out, const PieceText& text);

// A list of entries as the page receives it: a compact JSON array of objects, members in the
// record's own order.
struct EntryListJson {
    std::string text;
};

class EntryListWriter {
  public:
    void add(const DiaryEntryView& entry);
    [[nodiscard]] EntryListJson finish() &&;

  private:
    PieceText m_text;
    std::string m_entry;
    bool m_first = true;
};

// The export document: {"diary_entries": [...]} indented by two spaces, the members of each
// entry sorted by name.
class ExportWriter {
  public:
    void add(const DiaryEntryView& entry);
    // The document in the pieces it was written in, which its reader can copy or escape from
    // without joining them into one more copy first.
    [[nodiscard]] PieceText finish() &&;

  private:
    PieceText m_text;
    std::string m_entry;
    bool m_first = true;
};

}  // namespace quillnest
