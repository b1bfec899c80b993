/*
 * Maps each journal format to its word and back through one table, scanned in both directions, so
 * the two lookups cannot disagree.
 */
#include "import/journal.hpp"

#include <array>
#include <utility>

namespace quillnest {

namespace {

// These words also go into derived entry ids: changing one would make a journal imported again
// look new.
constexpr std::array<std::pair<JournalFormat, std::string_view>, 5> format_names = {{
    {JournalFormat::DayOne, "dayone"},
    {JournalFormat::Jrnl, "jrnl"},
    {JournalFormat::RedNotebook, "rednotebook"},
    {JournalFormat::Daylio, "daylio"},
    {JournalFormat::Markdown, "markdown"},
}};

}  // namespace

std::string_view format_name(JournalFormat format) {
    for (const auto& [known, name] : format_names) {
        if (known == format) {
            return name;
        }
    }
    return "markdown";
}

std::optional<JournalFormat> format_named(std::string_view name) {
    for (const auto& [format, known] : format_names) {
        if (known == name) {
            return format;
        }
    }
    return std::nullopt;
}

}  // namespace quillnest
