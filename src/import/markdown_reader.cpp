#include "import/markdown_reader.hpp"

#include "base/clock.hpp"
#include "base/result.hpp"
#include "base/utf8.hpp"
#include "import/import_limits.hpp"
#include "import/journal_entries.hpp"
#include "import/journal_text.hpp"
#include "import/journal_time.hpp"
#include "import/markdown_links.hpp"
#include "import/yaml_tree.hpp"
#include "media/photo_id.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <system_error>

namespace quillnest {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr std::array<std::string_view, 3> note_extensions{".md", ".markdown", ".txt"};
constexpr std::array<std::string_view, 7> image_extensions{".jpg", ".jpeg", ".png", ".webp",
                                                           ".gif", ".heic", ".heif"};
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view media_folder = "media";

std::string lower_ascii(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

// The extension of `name` among `extensions`, matched without regard to case.
template <std::size_t count>
std::optional<std::string_view> extension_of(
    std::string_view name, const std::array<std::string_view, count>& extensions) {
    const std::string lower = lower_ascii(base_name_of(name));
    for (const std::string_view extension : extensions) {
        if (lower.size() > extension.size() && lower.ends_with(extension)) {
            return extension;
        }
    }
    return std::nullopt;
}

// Whether a part of the name starts with a dot: the hidden files and folders of editors and
// systems (`.obsidian/`, `.DS_Store`, the `._` twins an archive made on a Mac holds).
bool is_hidden(std::string_view name) {
    for (std::size_t start = 0; start < name.size();) {
        if (name[start] == '.') {
            return true;
        }
        const auto slash = name.find('/', start);
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return false;
}

bool all_digits(std::string_view text) {
    return std::ranges::all_of(text, is_ascii_digit);
}

// One line of a text: what it says without its line break, and where the next one starts.
struct TextLine {
    std::string_view text;
    std::size_t next = 0;
};

TextLine line_from(std::string_view text, std::size_t begin) {
    const auto end = text.find('\n', begin);
    std::string_view line =
        text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return {.text = line, .next = end == std::string_view::npos ? text.size() : end + 1};
}

bool is_blank_line(std::string_view line) {
    return trimmed(line, " \t\r").empty();
}

// A marker line of front matter, `---` or `...`, with nothing after it but spaces.
bool is_marker(std::string_view line, std::string_view marker) {
    return line.starts_with(marker) && trimmed(line.substr(marker.size()), " \t\r").empty();
}

struct FrontMatter {
    YamlNode fields;
    std::size_t body = 0;
};

// The front matter that opens the note, or nothing. A block between `---` lines that is not
// a YAML mapping is the note's own text (a rule, words, another rule): nothing of it is lost,
// and a block that does not read as YAML at all is said so.
std::optional<FrontMatter> front_matter_of(std::string_view text, std::string_view file,
                                           std::vector<Skipped>& skipped) {
    const TextLine first = line_from(text, 0);
    if (!is_marker(first.text, "---")) {
        return std::nullopt;
    }
    for (std::size_t place = first.next; place < text.size();) {
        const TextLine line = line_from(text, place);
        if (is_marker(line.text, "---") || is_marker(line.text, "...")) {
            // The markers are YAML's own, so the document is read from the note's first line and
            // the reasons count its lines.
            auto fields = parse_yaml(text.substr(0, line.next), file);
            if (!fields) {
                skipped.push_back(
                    {.what = std::string(file),
                     .why = "前言不是有效的 YAML（" + fields.error() + "），整篇作为正文导入"});
                return std::nullopt;
            }
            if (fields->kind != YamlNode::Kind::Mapping && !fields->is_null()) {
                return std::nullopt;
            }
            return FrontMatter{.fields = std::move(*fields), .body = line.next};
        }
        place = line.next;
    }
    return std::nullopt;
}

// A scalar's text; nothing for a field that is absent, empty, null or not a scalar.
std::optional<std::string> scalar_text(const YamlNode* node) {
    if (node == nullptr || node->kind != YamlNode::Kind::Scalar || node->is_null()) {
        return std::nullopt;
    }
    return node->text;
}

bool in_years(sys_seconds instant) {
    const year_month_day date{floor<days>(instant)};
    return date.year() >= year(1) && date.year() <= year(9999);
}

// An instant in the diary's form, with the fraction of a second the text gives, so that this
// diary's own instants (which carry one) read back as they were written. Read in seconds and the
// fraction apart, since the clock's nanoseconds span only the years 1678 to 2262.
std::optional<std::string> instant_of(std::string_view text) {
    const auto instant = parse_instant(text);
    if (!instant || !in_years(*instant)) {
        return std::nullopt;
    }
    std::string written = instant_text(*instant);
    // Both texts give the seconds in their first 19 characters, "YYYY-MM-DDTHH:MM:SS".
    constexpr std::size_t seconds_end = 19;
    if (text.size() > seconds_end && text[seconds_end] == '.') {
        std::int64_t nanoseconds_in = 0;
        std::size_t place = seconds_end + 1;
        for (int digit = 0; digit < 9; ++digit) {
            const bool given = place < text.size() && is_ascii_digit(text[place]);
            nanoseconds_in = nanoseconds_in * 10 + (given ? text[place] - '0' : 0);
            place += given ? 1 : 0;
        }
        if (nanoseconds_in > 0) {
            // Written as the diary writes a fraction: 3, 6 or 9 digits, as many as it needs.
            const std::string near_epoch =
                rfc3339_utc(sys_time<nanoseconds>{nanoseconds{nanoseconds_in}});
            const std::size_t offset_size = std::string_view("+00:00").size();
            written.insert(
                seconds_end,
                near_epoch.substr(seconds_end, near_epoch.size() - seconds_end - offset_size));
        }
    }
    return written;
}

struct WrittenOn {
    year_month_day date;
    // When the text says a time of day too.
    std::optional<std::string> instant;
};

// `date:` of front matter: a day, or a day and a time with its offset, or a local time of this
// computer's zone. The day is the one written, where the person was.
std::optional<WrittenOn> written_on(std::string_view text, const TimeZone& zone) {
    const auto date = parse_date(text.substr(0, 10));
    if (!date) {
        return std::nullopt;
    }
    if (text.size() == 10) {
        return WrittenOn{.date = *date, .instant = std::nullopt};
    }
    if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') {
        return std::nullopt;
    }
    if (auto instant = instant_of(text)) {
        return WrittenOn{.date = *date, .instant = std::move(instant)};
    }
    std::string_view time = text.substr(11);
    // A fraction of a second adds nothing to a day's first instant.
    if (const auto dot = time.find('.'); dot != std::string_view::npos && dot > 0 &&
                                         all_digits(time.substr(dot + 1)) &&
                                         dot + 1 < time.size()) {
        time = time.substr(0, dot);
    }
    const auto of_day = parse_time_of_day(time);
    if (!of_day) {
        return std::nullopt;
    }
    const auto instant = zone.to_instant(local_days{*date} + *of_day);
    return WrittenOn{.date = *date, .instant = instant_text(instant)};
}

struct NameDate {
    year_month_day date;
    // What the name says after its date.
    std::string_view rest;
};

// The day a note's name gives: `2024-03-01…`, `20240301…`, or `2024/03/01…` as folders.
std::optional<NameDate> date_in_name(std::string_view name, std::string_view stem) {
    auto ends_number = [&](std::size_t at) {
        return at == stem.size() || !is_ascii_digit(stem[at]);
    };
    if (stem.size() >= 10 && ends_number(10)) {
        if (const auto date = parse_date(stem.substr(0, 10))) {
            return NameDate{.date = *date, .rest = stem.substr(10)};
        }
    }
    if (stem.size() >= 8 && all_digits(stem.substr(0, 8)) && ends_number(8)) {
        const std::string text = std::string(stem.substr(0, 4)) + "-" +
                                 std::string(stem.substr(4, 2)) + "-" +
                                 std::string(stem.substr(6, 2));
        if (const auto date = parse_date(text)) {
            return NameDate{.date = *date, .rest = stem.substr(8)};
        }
    }
    const std::string_view folder = folder_of(name);
    const std::string_view month_part = base_name_of(folder);
    const std::string_view year_part = base_name_of(folder_of(folder));
    if (stem.size() >= 2 && all_digits(stem.substr(0, 2)) && ends_number(2) &&
        month_part.size() == 2 && year_part.size() == 4 && all_digits(month_part) &&
        all_digits(year_part)) {
        const std::string text = std::string(year_part) + "-" + std::string(month_part) + "-" +
                                 std::string(stem.substr(0, 2));
        if (const auto date = parse_date(text)) {
            return NameDate{.date = *date, .rest = stem.substr(2)};
        }
    }
    return std::nullopt;
}

// What a name says after its date, without the marks that part the two.
std::string_view title_after_date(std::string_view rest) {
    constexpr std::array<std::string_view, 6> separators{" ", "_", "-", ".", "–", "—"};
    bool cut = true;
    while (cut) {
        cut = false;
        for (const std::string_view separator : separators) {
            if (rest.starts_with(separator)) {
                rest.remove_prefix(separator.size());
                cut = true;
            }
        }
    }
    return trimmed(rest, " \t");
}

struct Heading {
    std::string title;
    // Where the text goes on after it.
    std::size_t end = 0;
};

// A `# ` heading on the text's first line that is not blank, taken with the blank line after
// it, as notes that open with their title do.
std::optional<Heading> opening_heading(std::string_view text) {
    std::size_t place = 0;
    TextLine line = line_from(text, place);
    while (is_blank_line(line.text) && line.next < text.size()) {
        place = line.next;
        line = line_from(text, place);
    }
    if (!line.text.starts_with("# ") && !line.text.starts_with("#\t")) {
        return std::nullopt;
    }
    std::string_view title = trimmed(line.text.substr(2), " \t");
    // A closing run of "#" is part of the heading's marks, not of its words.
    const auto closing = title.find_last_not_of('#');
    if (closing != std::string_view::npos && closing + 1 < title.size() &&
        (title[closing] == ' ' || title[closing] == '\t')) {
        title = trimmed(title.substr(0, closing), " \t");
    }
    if (title.empty() || title.find_first_not_of('#') == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t end = line.next;
    if (end < text.size()) {
        const TextLine after = line_from(text, end);
        if (is_blank_line(after.text)) {
            end = after.next;
        }
    }
    return Heading{.title = std::string(title), .end = end};
}

std::optional<int> hex_value(char c) {
    if (is_ascii_digit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return std::nullopt;
}

// A link with its `%20` and the like read as the bytes they stand for; a "%" that starts no
// such pair stays as it is.
std::string percent_decoded(std::string_view link) {
    std::string decoded;
    for (std::size_t place = 0; place < link.size(); ++place) {
        const auto high = place + 2 < link.size() && link[place] == '%' ? hex_value(link[place + 1])
                                                                        : std::nullopt;
        const auto low = high ? hex_value(link[place + 2]) : std::nullopt;
        if (high && low) {
            decoded.push_back(static_cast<char>(*high * 16 + *low));
            place += 2;
        } else {
            decoded.push_back(link[place]);
        }
    }
    return decoded;
}

// The photo id a name `…/media/<id>.<ext>` carries, as this diary's export names its photos.
std::optional<std::string> id_in_name(std::string_view name) {
    if (base_name_of(folder_of(name)) != media_folder) {
        return std::nullopt;
    }
    const std::string_view base = base_name_of(name);
    const auto extension = extension_of(base, image_extensions);
    if (!extension) {
        return std::nullopt;
    }
    const std::string_view id = base.substr(0, base.size() - extension->size());
    if (!is_photo_id(id)) {
        return std::nullopt;
    }
    return std::string(id);
}

// One read of a journal: what every note adds to, and the photos taken so far.
class NoteReading {
  public:
    NoteReading(const SourceFiles& files, const JournalContext& context)
        : m_files(files), m_context(context), m_zone(TimeZone::local()) {}

    Decoded<void> read_note(const SourceFiles::File& file);
    Journal finish() { return std::move(m_journal); }

  private:
    std::string with_photos(std::string_view content, std::string_view note);
    std::optional<std::string> photo_for(std::string_view target, std::string_view note);
    std::string take_photo(const std::string& resolved, std::uint64_t size, std::string name,
                           bool outside);
    void missing(std::string what, std::string why);

    const SourceFiles& m_files;
    const JournalContext& m_context;
    TimeZone m_zone;
    Journal m_journal{
        .format = JournalFormat::Markdown, .entries = {}, .photos = {}, .skipped = {}};
    std::set<std::string, std::less<>> m_photo_ids;
    std::set<std::string, std::less<>> m_reported;
};

void NoteReading::missing(std::string what, std::string why) {
    // A photo many notes link to is said once.
    if (m_reported.insert(what).second) {
        m_journal.skipped.push_back({.what = std::move(what), .why = std::move(why)});
    }
}

std::string NoteReading::take_photo(const std::string& resolved, std::uint64_t size,
                                    std::string name, bool outside) {
    std::string id;
    if (auto named = id_in_name(resolved)) {
        id = std::move(*named);
    } else {
        std::string identity = "markdown:" + resolved;
        identity.push_back('\0');
        identity += std::to_string(size);
        id = derived_photo_id(identity);
    }
    if (m_photo_ids.insert(id).second) {
        m_journal.photos.push_back({.id = id, .name = std::move(name), .outside = outside});
    }
    return id;
}

// Where a link of the note points, as a photo reference of the diary; nothing leaves it as
// written.
std::optional<std::string> NoteReading::photo_for(std::string_view target, std::string_view note) {
    // Addresses of the web, `media:` references and other schemes are no files of the journal.
    if (target.empty() || target.find(':') != std::string_view::npos) {
        return std::nullopt;
    }
    // Read as the bytes its "%" pairs stand for only when those are text and name no NUL, which
    // no file of a journal holds and every name said in a reason must be.
    std::string decoded = percent_decoded(target);
    if (decoded.find('\0') != std::string::npos || utf8_problem(decoded)) {
        decoded = std::string(target);
    }
    if (!extension_of(decoded, image_extensions) && !extension_of(target, image_extensions)) {
        return std::nullopt;
    }
    const std::string_view folder = folder_of(note);
    const auto resolved = resolve_relative(folder, decoded);
    for (const std::string_view link : {target, std::string_view(decoded)}) {
        const auto name = resolve_relative(folder, link);
        if (!name) {
            continue;
        }
        if (const SourceFiles::File* file = m_files.find(*name)) {
            return "media:" + take_photo(*name, file->size, *name, false);
        }
    }
    if (!resolved) {
        missing(std::string(target), "链接指向导出之外，保留原样");
        return std::nullopt;
    }
    // One note chosen alone: the images beside it on this computer are its own.
    if (m_files.is_single_file()) {
        const fs::path beside = fs::path(m_files.label()).parent_path() / fs::path(*resolved);
        std::error_code error;
        const auto status = fs::symlink_status(beside, error);
        const auto size = error ? 0 : fs::file_size(beside, error);
        if (!error && fs::is_regular_file(status)) {
            return "media:" + take_photo(*resolved, size, beside.string(), true);
        }
    }
    if (auto id = id_in_name(*resolved)) {
        missing(*resolved, "文件不在导出中，条目显示为图片不可用");
        return "media:" + *id;
    }
    missing(*resolved, "文件不在导出中，保留原链接");
    return std::nullopt;
}

std::string NoteReading::with_photos(std::string_view content, std::string_view note) {
    return replace_image_targets(
        content, [&](const ImageLink& link) { return photo_for(link.target, note); });
}

Decoded<void> NoteReading::read_note(const SourceFiles::File& file) {
    const std::string text = TRY(m_files.read(file.name, import_max_text_bytes));
    TRY(check_text(text, file.name));
    std::string_view rest = text;
    if (rest.starts_with(byte_order_mark)) {
        rest.remove_prefix(byte_order_mark.size());
    }
    const auto front = front_matter_of(rest, file.name, m_journal.skipped);
    const YamlNode none{};
    const YamlNode& fields = front ? front->fields : none;
    std::string_view body = front ? rest.substr(front->body) : rest;

    const std::string_view base = base_name_of(file.name);
    const std::string_view stem =
        base.substr(0, base.size() - extension_of(base, note_extensions).value_or("").size());
    const auto name_date = date_in_name(file.name, stem);
    std::optional<WrittenOn> written;
    if (const auto date = scalar_text(fields.member("date"))) {
        written = written_on(*date, m_zone);
        if (!written && name_date) {
            m_journal.skipped.push_back(
                {.what = file.name,
                 .why = "前言的日期“" + *date + "”无法识别，改用文件名中的日期"});
        } else if (!written) {
            m_journal.skipped.push_back(
                {.what = file.name,
                 .why = "前言的日期“" + *date + "”无法识别，文件名中也没有日期"});
            return {};
        }
    }
    if (!written && name_date) {
        written = WrittenOn{.date = name_date->date, .instant = std::nullopt};
    }
    if (!written) {
        m_journal.skipped.push_back({.what = file.name, .why = "文件名和前言中都没有日期"});
        return {};
    }

    std::string title;
    if (auto given = scalar_text(fields.member("title"))) {
        title = std::move(*given);
    } else if (auto heading = opening_heading(body)) {
        title = std::move(heading->title);
        body = body.substr(heading->end);
    } else {
        title = std::string(name_date ? title_after_date(name_date->rest) : trimmed(stem, " \t"));
    }

    std::string tags;
    if (const YamlNode* listed = fields.member("tags");
        listed != nullptr && listed->kind == YamlNode::Kind::Sequence) {
        std::vector<std::string> pieces;
        for (const YamlNode& item : listed->items) {
            if (auto piece = scalar_text(&item)) {
                pieces.push_back(std::move(*piece));
            }
        }
        tags = tag_text(pieces);
    } else if (auto written_tags = scalar_text(listed)) {
        tags = std::move(*written_tags);
    }

    auto instant_field = [&](std::string_view key) -> std::optional<std::string> {
        const auto value = scalar_text(fields.member(key));
        if (!value) {
            return std::nullopt;
        }
        auto instant = instant_of(*value);
        if (!instant) {
            m_journal.skipped.push_back(
                {.what = file.name, .why = std::string(key) + "“" + *value + "”无法识别，已忽略"});
        }
        return instant;
    };
    auto created_at = instant_field("created_at");
    if (!created_at) {
        created_at = written->instant ? *written->instant
                                      : instant_text(m_zone.to_instant(local_days{written->date}));
    }
    auto updated_at = instant_field("updated_at");
    if (!updated_at) {
        updated_at = instant_text(file.modified);
    }

    auto id = scalar_text(fields.member("id"));
    if (!id || !is_photo_id(*id)) {
        id = derived_entry_id(JournalFormat::Markdown, file.name);
    }
    const auto mood = scalar_text(fields.member("mood"));
    const auto weather = scalar_text(fields.member("weather"));
    add_entry(m_journal, m_context,
              {.id = std::move(*id),
               .title = std::move(title),
               .content = with_photos(body, file.name),
               .mood = mood.value_or(m_context.default_mood),
               .weather = weather.value_or(""),
               .tags = std::move(tags),
               .date = date_text(written->date),
               .created_at = std::move(*created_at),
               .updated_at = std::move(*updated_at)});
    return {};
}

}  // namespace

Decoded<Journal> read_markdown(const SourceFiles& files, const JournalContext& context) {
    NoteReading reading(files, context);
    std::uint64_t total = 0;
    for (const SourceFiles::File& file : files.files()) {
        if (is_hidden(file.name) || !extension_of(file.name, note_extensions)) {
            continue;
        }
        total += file.size;
        if (total > import_max_total_text_bytes) {
            return std::unexpected(files.label() + " 中的文本文件合计超过 " +
                                   std::to_string(import_max_total_text_bytes >> 20U) + " MB");
        }
        TRY(reading.read_note(file));
    }
    return reading.finish();
}

}  // namespace quillnest
