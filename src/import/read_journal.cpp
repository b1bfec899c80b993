/*
 * Turns a path into an opened journal: the files are opened, a format is settled on, one reader is
 * run and its result is checked before files and journal are handed back together. A format the
 * caller gives is used as it is; otherwise it is guessed from file names, and for a lone JSON file
 * from its opening text. Photo bytes are not loaded on the way: the journal only lists them, and
 * they are fetched one at a time afterwards from the same `SourceFiles`, which is why it travels
 * in the result.
 */
#include "import/read_journal.hpp"

#include "base/result.hpp"
#include "import/daylio_reader.hpp"
#include "import/dayone_reader.hpp"
#include "import/import_limits.hpp"
#include "import/journal_entries.hpp"
#include "import/journal_text.hpp"
#include "import/jrnl_reader.hpp"
#include "import/markdown_reader.hpp"
#include "import/rednotebook_reader.hpp"
#include "media/photo_limits.hpp"

#include <algorithm>
#include <cctype>

namespace quillnest {

namespace {

Decoded<Journal> read_as(JournalFormat format, const SourceFiles& files,
                         const JournalContext& context) {
    switch (format) {
        case JournalFormat::DayOne:
            return read_dayone(files, context);
        case JournalFormat::Jrnl:
            return read_jrnl(files, context);
        case JournalFormat::RedNotebook:
            return read_rednotebook(files, context);
        case JournalFormat::Daylio:
            return read_daylio(files, context);
        case JournalFormat::Markdown:
            return read_markdown(files, context);
    }
    // Reached only by a value that is none of the enumerators; it also gives every path a return.
    return read_markdown(files, context);
}

// Compares the lowered name, so `A.MD` matches `.md`; the extensions passed in must be lower case
// themselves.
bool has_extension(std::string_view name, std::initializer_list<std::string_view> extensions) {
    const std::string lower = ascii_lowered(name);
    return std::ranges::any_of(
        extensions, [&](std::string_view extension) { return lower.ends_with(extension); });
}

// `YYYY-MM.txt`, the name of a month of the GTK diary's data folder.
bool is_month_file(std::string_view name) {
    // The length is tested first, so the fixed positions read below exist. The suffix is
    // case-sensitive: `2024-03.TXT` is no month and can still be taken as a note.
    if (name.size() != 11 || !name.ends_with(".txt") || name[4] != '-') {
        return false;
    }
    return std::ranges::all_of(name.substr(0, 4), [](char c) { return c >= '0' && c <= '9'; }) &&
           name[5] >= '0' && name[5] <= '1' && name[6] >= '0' && name[6] <= '9';
}

// Which of the two JSON journals a document's opening is: the commercial journal's export opens
// with its metadata or lists entries with uuids; the command-line journal's has bodies.
std::optional<JournalFormat> json_format(const SourceFiles& files, std::string_view name) {
    // Only the opening is searched, as plain text and without parsing, so a large export costs no
    // more than a small one. A key that first appears later is not seen.
    constexpr std::size_t head_bytes = std::size_t{64} * 1024;
    const auto text = files.read_head(name, head_bytes);
    if (!text) {
        return std::nullopt;
    }
    const std::string_view head = *text;
    // Tested before `"body"`, so an opening that holds both `"uuid"` and `"body"` is taken as Day
    // One.
    if (head.find("\"metadata\"") != std::string_view::npos ||
        head.find("\"uuid\"") != std::string_view::npos) {
        return JournalFormat::DayOne;
    }
    if (head.find("\"body\"") != std::string_view::npos) {
        return JournalFormat::Jrnl;
    }
    return std::nullopt;
}

}  // namespace

std::optional<JournalFormat> recognise_format(const SourceFiles& files) {
    const auto& all = files.files();
    auto any_top = [&](auto&& test) {
        return std::ranges::any_of(all, [&](const SourceFiles::File& file) {
            return file.name.find('/') == std::string::npos && test(file.name);
        });
    };
    // Must come before the extension tests: a month file ends in `.txt`, so `2024-03.txt` would
    // otherwise be taken as a Markdown note, alone or in a folder.
    if (any_top(is_month_file)) {
        return JournalFormat::RedNotebook;
    }
    if (files.is_single_file()) {
        const std::string& name = all.front().name;
        if (has_extension(name, {".json"})) {
            return json_format(files, name);
        }
        if (has_extension(name, {".csv"})) {
            return JournalFormat::Daylio;
        }
        if (has_extension(name, {".md", ".markdown", ".txt"})) {
            return JournalFormat::Markdown;
        }
        return std::nullopt;
    }
    // An export of the commercial journal, zipped or unpacked: a JSON document a journal at the
    // top, and its photos beside it.
    if (any_top([](std::string_view name) { return has_extension(name, {".json"}); })) {
        return JournalFormat::DayOne;
    }
    if (any_top([](std::string_view name) { return has_extension(name, {".csv"}); })) {
        return JournalFormat::Daylio;
    }
    // Looks at every depth, unlike the tests above, because notes may lie in folders such as
    // `2024/03/01.md`. Coming last, it leaves a folder with both `a.csv` and `a.md` at the top to
    // Daylio.
    if (std::ranges::any_of(all, [](const SourceFiles::File& file) {
            return has_extension(file.name, {".md", ".markdown", ".txt"});
        })) {
        return JournalFormat::Markdown;
    }
    return std::nullopt;
}

Decoded<OpenedJournal> read_journal(const std::filesystem::path& path,
                                    std::optional<JournalFormat> format,
                                    const JournalContext& context) {
    SourceFiles files = TRY(SourceFiles::open(path));
    if (!format) {
        format = recognise_format(files);
        if (!format) {
            return std::unexpected("无法识别 " + files.label() +
                                   " 是哪种日记的导出，请选择它的格式");
        }
    }
    Journal journal = TRY(read_as(*format, files, context));
    journal.format = *format;
    // Runs once the reader is done, so a failure here or below can come after the context's stream
    // has been handed entries.
    const bool as_added = TRY(settle_journal(journal));
    if (journal.photos.size() > import_max_photos) {
        return std::unexpected("图片超过 " + std::to_string(import_max_photos) + " 张");
    }
    return OpenedJournal{
        .files = std::move(files), .journal = std::move(journal), .entries_as_added = as_added};
}

Decoded<std::string> read_photo(const SourceFiles& files, const JournalPhoto& photo) {
    // An outside photo's name is a path on this computer, not a name within `files`, so it
    // bypasses them.
    if (photo.outside) {
        auto bytes = SourceFiles::read_outside(photo.name, photo_max_input_bytes);
        if (!bytes) {
            return std::unexpected(photo.name + ": " + bytes.error());
        }
        return bytes;
    }
    return files.read(photo.name, photo_max_input_bytes);
}

}  // namespace quillnest
