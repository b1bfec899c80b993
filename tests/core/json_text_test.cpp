/*
 * Checks the JSON writers for diary entries against nlohmann::json, byte for byte, so escaping,
 * member order and spacing all have to agree. One set of awkward strings is tested on its own and
 * also fills the fields of the entries that the list, single-entry and export tests write. The
 * expected text comes from dump() each time, so no escaped text is kept here by hand.
 */
#include "models/json_text.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quillnest {
namespace {

// Texts that take every branch of the escaping: each control character, quote, backslash,
// DEL, slash, Chinese, emoji with a variation selector, and nothing at all.
std::vector<std::string> awkward_texts() {
    std::string controls;
    // Starts at byte 0, so the text holds a NUL in front of the other control characters, and a
    // writer that stopped at NUL would lose the rest.
    for (char byte = 0; byte < 0x20; ++byte) {
        controls += byte;
    }
    // dump() leaves DEL, the slash and non-ASCII text as they are, so the writers must not escape
    // those either.
    return {"",
            controls,
            "say \"hi\" \\ back\\slash",
            "a/b\x7f",
            "今天\n下雨了 🌧️\t☀️",
            "</script><img src=x onerror=alert(1)>",
            "\"\"\\\\\n\n",
            "tail\\"};
}

std::vector<DiaryEntry> awkward_entries() {
    std::vector<DiaryEntry> entries;
    const auto texts = awkward_texts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        // Neighbouring fields get different texts, so a mix-up between them shows. The index wraps
        // round: the last entry, 7, pairs "tail\\" with the empty text at 0.
        const std::string& other = texts[(i + 1) % texts.size()];
        entries.push_back({.id = "id-" + std::to_string(i),
                           .title = text,
                           .content = other,
                           .mood = text,
                           .weather = other,
                           .tags = text,
                           .date = other,
                           .created_at = text,
                           .updated_at = other});
    }
    return entries;
}

TEST(JsonText, StringsMatchTheJsonLibrary) {
    for (const std::string& text : awkward_texts()) {
        SCOPED_TRACE(text);
        std::string written;
        append_json_string(written, text);
        EXPECT_EQ(written, nlohmann::json(text).dump());
    }
}

DiaryEntryView view_of(const DiaryEntry& entry) {
    // Filled by position, so the order must follow the members of DiaryEntryView; two of the same
    // type swapped here would still compile.
    return {entry.id,   entry.title, entry.content,    entry.mood,      entry.weather,
            entry.tags, entry.date,  entry.created_at, entry.updated_at};
}

TEST(JsonText, EntryListsMatchTheJsonLibrary) {
    for (const auto& entries : {std::vector<DiaryEntry>{}, awkward_entries()}) {
        EntryListWriter list;
        for (const DiaryEntry& entry : entries) {
            list.add(view_of(entry));
        }
        EXPECT_EQ(std::move(list).finish().text, nlohmann::ordered_json(entries).dump());
    }
}

// What create_entry answers with: one entry on its own.
TEST(JsonText, SingleEntriesMatchTheJsonLibrary) {
    for (const DiaryEntry& entry : awkward_entries()) {
        SCOPED_TRACE(entry.id);
        std::string written;
        append_json(written, entry_view(entry));
        EXPECT_EQ(written, nlohmann::ordered_json(entry).dump());
    }
}

TEST(JsonText, ExportDocumentsMatchTheJsonLibrary) {
    for (const auto& entries : {std::vector<DiaryEntry>{}, awkward_entries()}) {
        ExportWriter writer;
        nlohmann::json list = nlohmann::json::array();
        for (const DiaryEntry& entry : entries) {
            writer.add(view_of(entry));
            // nlohmann::json sorts members by name.
            list.push_back(nlohmann::json(nlohmann::ordered_json(entry)));
        }
        const nlohmann::json document = {{"diary_entries", std::move(list)}};
        PieceText pieces = std::move(writer).finish();
        // What export_data answers: the document as a JSON string, escaped piece by piece.
        std::string answer;
        // Escaped twice: a line break in a title is \n in the document and \\n in the answer. This
        // reads the pieces and so must come before join(), which is called on them as an rvalue.
        append_json_string(answer, pieces);
        EXPECT_EQ(answer, nlohmann::json(document.dump(2)).dump());
        EXPECT_EQ(std::move(pieces).join(), document.dump(2));
    }
}

}  // namespace
}  // namespace quillnest
