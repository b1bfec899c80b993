/*
 * Turns one CSV table into a journal, one entry for each row that isn't blank. The table is picked
 * from the chosen files, its header row is turned into column positions, and the later rows are
 * then read through those positions. Control runs strictly in that order, because the header fixes
 * which date form applies and how many fields a row must have. A field that can't be read as a
 * date or time, or a row that is too short, ends the whole import with a reason. Lesser losses,
 * such as unknown columns or moods, are gathered in the journal's skipped list while reading goes
 * on.
 */
#include "import/daylio_reader.hpp"

#include "base/clock.hpp"
#include "base/result.hpp"
#include "import/csv_table.hpp"
#include "import/import_limits.hpp"
#include "import/journal_entries.hpp"
#include "import/journal_text.hpp"
#include "import/journal_time.hpp"
#include "import/note_html.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillnest {

namespace {

using namespace std::chrono;

constexpr std::string_view daylio_header_shapes =
    "表头应为 full_date,date,weekday,time,mood,activities,note_title,note，"
    "或旧版的 year,date,weekday,time,mood,activities,note";

// The moods the app comes with, by the names it gives them in English.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> daylio_moods = {{
    {"rad", "🤩"},
    {"good", "😊"},
    {"meh", "😐"},
    {"bad", "😢"},
    {"awful", "😰"},
}};

constexpr std::array<std::string_view, 12> english_month_names = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// A field as a reason quotes it: cut short, never inside a character.
std::string field_quoted(std::string_view text) {
    // Counted in bytes, not characters, so Chinese text is cut after about 13 characters.
    constexpr std::size_t longest = 40;
    if (text.size() <= longest) {
        return "“" + std::string(text) + "”";
    }
    std::size_t cut = longest;
    // Steps back while the first byte left out is a UTF-8 continuation byte. With three-byte
    // characters, byte 40 lies inside the one that starts at 39, so the cut moves to 39 and 13
    // whole characters stay.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    return "“" + std::string(text.substr(0, cut)) + "…”";
}

// Accepts digits alone: a sign, a space, trailing letters as in "1st", an empty text or a value
// too large for unsigned all give nothing.
std::optional<unsigned> whole_number(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops without error at the first character that isn't a digit, so the end must be
    // checked as well as the error code.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A month by its English name, in full or cut to its first three letters ("Sept" too).
std::optional<unsigned> month_named(std::string_view word) {
    const std::string lower = ascii_lowered(word);
    for (std::size_t index = 0; index < english_month_names.size(); ++index) {
        const std::string_view name = english_month_names[index];
        // Index 8 is September, the one month also taken in a four-letter form. Other partial
        // names, such as "janu", match nothing.
        if (lower == name || lower == name.substr(0, 3) || (index == 8 && lower == "sept")) {
            return static_cast<unsigned>(index + 1);
        }
    }
    return std::nullopt;
}

// The older export's day of the year, the month's English name before or after the day ("March
// 1", "1 March", "Mar 1", "23-Jan"), with the year from a column of its own.
std::optional<year_month_day> month_day_date(std::string_view year_text, std::string_view text) {
    const auto year_number = whole_number(trimmed(year_text));
    if (!year_number || *year_number < 1 || *year_number > 9999) {
        return std::nullopt;
    }
    std::vector<std::string_view> words;
    constexpr std::string_view separators = " -./,";
    std::size_t at = 0;
    // Goes on until a third word is found, so that "1 March 2020" is refused by the count below
    // rather than read without its last word.
    while (at < text.size() && words.size() <= 2) {
        const std::size_t end = std::min(text.find_first_of(separators, at), text.size());
        if (end > at) {
            words.push_back(text.substr(at, end - at));
        }
        // Runs of separators, as in "March, 1", give empty pieces that the check above drops. At
        // the last word this steps past the end of the text, which stops the loop.
        at = end + 1;
    }
    if (words.size() != 2) {
        return std::nullopt;
    }
    // The first word decides the order: "23-Jan" starts with a number, so the month is looked for
    // second; "Mar 1" doesn't, so it is looked for first.
    const bool day_first = whole_number(words[0]).has_value();
    const auto day_number = whole_number(words[day_first ? 0 : 1]);
    const auto month_number = month_named(words[day_first ? 1 : 0]);
    // The two-character limit on the day refuses "001" and keeps the number within what
    // std::chrono::day can hold.
    if (!day_number || !month_number || words[day_first ? 0 : 1].size() > 2) {
        return std::nullopt;
    }
    // The year matters to the validity check that follows: "29 Feb" is a date with 2024 in the
    // year column, but not with 2023.
    const year_month_day date{year(static_cast<int>(*year_number)), month(*month_number),
                              day(*day_number)};
    // Read back as a date is read anywhere else, so the years an import takes hold here too.
    if (!date.ok()) {
        return std::nullopt;
    }
    return parse_date(date_text(date));
}

// The time as the app writes it, "20:30" or "8:30 PM", where newer phones put a narrow or
// non-breaking space before the "PM" and some write "p.m." or no space at all.
std::optional<seconds> daylio_time_of_day(std::string_view text) {
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("\u202F") || rest.starts_with("\u00A0")) {
            plain.push_back(' ');
            // The loop adds one more, so this passes the whole character: three bytes of UTF-8 for
            // U+202F, two for U+00A0.
            at += rest.starts_with("\u202F") ? 2 : 1;
        } else if (text[at] != '.') {
            plain.push_back(text[at]);
        }
    }
    plain = ascii_lowered(trimmed(plain));
    if ((plain.ends_with("am") || plain.ends_with("pm")) && plain.size() > 2 &&
        plain[plain.size() - 3] != ' ') {
        // Brings every spelling to one form before parsing: "8:30PM" becomes "8:30 pm", and "8:30
        // p.m.", its dots already dropped, is "8:30 pm" too.
        plain.insert(plain.size() - 2, " ");
    }
    return parse_time_of_day(plain);
}

// Splits on a bar with a space on both sides, so "a|b" stays one activity. An empty field gives a
// list of one empty string, not an empty list.
std::vector<std::string> daylio_activities(std::string_view text) {
    std::vector<std::string> activities;
    constexpr std::string_view separator = " | ";
    while (true) {
        const std::size_t end = text.find(separator);
        activities.emplace_back(trimmed(text.substr(0, end)));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + separator.size());
    }
    return activities;
}

// Where each column the entries are read from stands in the header.
// The field of a column, or nothing for a column the header does not have.
std::string_view field(const std::vector<std::string>& fields,
                       const std::optional<std::size_t>& column) {
    // The result is a view into the row's own strings, so it holds until the reader is asked for
    // the next row.
    return column && *column < fields.size() ? std::string_view(fields[*column])
                                             : std::string_view();
}

// Positions in a row, counted from 0; an empty one means the header has no such column. The count
// covers every header field, known or not, and is what each row's length is held against.
struct DaylioColumns {
    std::optional<std::size_t> full_date;
    std::optional<std::size_t> year;
    std::optional<std::size_t> date;
    std::optional<std::size_t> time;
    std::optional<std::size_t> mood;
    std::optional<std::size_t> activities;
    std::optional<std::size_t> note_title;
    std::optional<std::size_t> note;
    std::size_t count = 0;
};

Decoded<DaylioColumns> daylio_columns(const CsvRow& header, std::string_view file,
                                      std::vector<Skipped>& skipped) {
    DaylioColumns columns;
    columns.count = header.fields.size();
    // The order matters: the three date columns come first because the check for missing columns
    // passes over them with subspan(3). The pointers lead into the local result, so a match fills
    // it directly.
    const std::array<std::pair<std::string_view, std::optional<std::size_t>*>, 8> known = {{
        {"full_date", &columns.full_date},
        {"year", &columns.year},
        {"date", &columns.date},
        {"time", &columns.time},
        {"mood", &columns.mood},
        {"activities", &columns.activities},
        {"note_title", &columns.note_title},
        {"note", &columns.note},
    }};
    std::vector<std::string> left_out;
    for (std::size_t index = 0; index < header.fields.size(); ++index) {
        const std::string name = ascii_lowered(trimmed(header.fields[index]));
        const auto* place = std::ranges::find(known, name, &decltype(known)::value_type::first);
        if (place != known.end()) {
            // When a name appears twice in the header, the first column keeps it.
            if (!*place->second) {
                *place->second = index;
            }
        } else if (name != "weekday" && !name.empty()) {
            left_out.emplace_back(trimmed(header.fields[index]));
        }
    }
    std::vector<std::string_view> missing;
    // Dates need either full_date alone or year and date together. The name reported depends on
    // what was found: with just year it is date, with just date it is either full_date or year.
    if (!columns.full_date && !(columns.year && columns.date)) {
        missing.emplace_back(columns.year   ? "date"
                             : columns.date ? "full_date 或 year"
                                            : "full_date");
    }
    // Of the remaining columns, note_title alone may be absent, since the older shape has none.
    for (const auto& [name, place] : std::span(known).subspan(3)) {
        if (!*place && name != "note_title") {
            missing.push_back(name);
        }
    }
    if (!missing.empty()) {
        std::string list;
        for (const std::string_view name : missing) {
            list += (list.empty() ? "" : ", ") + std::string(name);
        }
        return std::unexpected(line_reason(
            file, header.line, "缺少 " + list + " 列；" + std::string(daylio_header_shapes)));
    }
    for (const std::string& name : left_out) {
        skipped.push_back(
            {.what = "列" + field_quoted(name), .why = "这一列不是日记的内容，未导入"});
    }
    return columns;
}

// Returns a pointer into the list held by the source files, or null when there is no table, so it
// must not outlive them.
const SourceFiles::File* daylio_table_file(const SourceFiles& files,
                                           std::vector<Skipped>& skipped) {
    const auto& all = files.files();
    // A file chosen by itself is taken whatever its extension; the ".csv" test applies to folders
    // and archives.
    if (files.is_single_file()) {
        return all.empty() ? nullptr : &all.front();
    }
    auto is_table = [](const SourceFiles::File& file) {
        return ascii_lowered(file.name).ends_with(".csv");
    };
    auto at_top = [](const SourceFiles::File& file) {
        return file.name.find('/') == std::string::npos;
    };
    const SourceFiles::File* chosen = nullptr;
    // The first pass looks at the top level and the second at any depth, so "export.csv" wins over
    // "a/b.csv" even when it comes later in the list.
    for (const bool top : {true, false}) {
        for (const SourceFiles::File& file : all) {
            if (is_table(file) && (!top || at_top(file))) {
                chosen = &file;
                break;
            }
        }
        if (chosen != nullptr) {
            break;
        }
    }
    for (const SourceFiles::File& file : all) {
        if (chosen != nullptr && &file != chosen && is_table(file)) {
            skipped.push_back(
                {.what = file.name, .why = "只导入一个 CSV 文件（" + chosen->name + "）"});
        }
    }
    return chosen;
}

}  // namespace

Decoded<Journal> read_daylio(const SourceFiles& files, const JournalContext& context) {
    Journal journal{.format = JournalFormat::Daylio, .entries = {}, .photos = {}, .skipped = {}};
    const SourceFiles::File* file = daylio_table_file(files, journal.skipped);
    if (file == nullptr) {
        return std::unexpected(files.label() + " 中没有 CSV 文件");
    }
    // One file, read under the cap of a single text, which is below the cap of all of them.
    const std::string text = TRY(files.read(file->name, import_max_text_bytes));
    const std::string& name = file->name;
    TRY(check_text(text, name));

    // The reader keeps a view of the text rather than a copy, so the text must stay alive until
    // the last row is read.
    CsvReader reader(text, name);
    CsvRow row;
    // False here means no bytes at all, or nothing after a byte-order mark. A file holding just a
    // line break does give a row, and fails on its missing columns instead.
    if (!TRY(reader.next(row))) {
        return std::unexpected(name + " 是空的；" + std::string(daylio_header_shapes));
    }
    // The same row object is filled again by the loop below, so what is kept from the header is
    // positions, not views of its names.
    const DaylioColumns columns = TRY(daylio_columns(row, name, journal.skipped));

    const TimeZone zone = TimeZone::local();
    std::map<std::string, std::size_t, std::less<>> per_minute;
    std::set<std::string, std::less<>> renamed_moods;
    while (TRY(reader.next(row))) {
        const std::vector<std::string>& fields = row.fields;
        // An empty line reads as one empty field and would otherwise be refused as too short.
        if (fields.size() == 1 && fields.front().empty()) {
            continue;
        }
        if (fields.size() < columns.count) {
            return std::unexpected(line_reason(name, row.line,
                                               "只有 " + std::to_string(fields.size()) +
                                                   " 个字段，表头有 " +
                                                   std::to_string(columns.count) + " 个"));
        }
        // The length check above makes this starting point valid. Extra fields that are empty, as
        // a trailing comma leaves, go unreported.
        if (std::ranges::any_of(fields.begin() + static_cast<std::ptrdiff_t>(columns.count),
                                fields.end(), [](const std::string& f) { return !f.empty(); })) {
            journal.skipped.push_back({.what = line_reason(name, row.line, "多出的字段"),
                                       .why = "表头没有这些列，未导入"});
        }

        // A table with both columns is read by full_date, and its date column is ignored.
        const std::string_view date_field =
            columns.full_date ? field(fields, columns.full_date) : field(fields, columns.date);
        const auto date = columns.full_date
                              ? parse_date(trimmed(date_field))
                              : month_day_date(field(fields, columns.year), trimmed(date_field));
        if (!date) {
            return std::unexpected(
                line_reason(name, row.line, "无法读取日期" + field_quoted(date_field)));
        }
        const std::string_view time_field = trimmed(field(fields, columns.time));
        // An empty time counts as midnight, while one that is written but unreadable ends the
        // import.
        const auto time =
            time_field.empty() ? std::optional<seconds>{0} : daylio_time_of_day(time_field);
        if (!time) {
            return std::unexpected(
                line_reason(name, row.line, "无法读取时间" + field_quoted(time_field)));
        }

        const std::string day = date_text(*date);
        const sys_seconds created = zone.to_instant(local_days{*date} + *time);
        // The minute the app shows the entry at, "YYYY-MM-DDTHH:MM".
        const hh_mm_ss<seconds> clock{*time};
        auto two_digits = [](long value) {
            return std::string(value < 10 ? "0" : "") + std::to_string(value);
        };
        const std::string minute = day + "T" + two_digits(clock.hours().count()) + ":" +
                                   two_digits(clock.minutes().count());
        // Numbers the entries that share a minute, from 1, to keep their ids apart: two at 20:30
        // on 1 March 2024 get "2024-03-01T20:30#1" and "#2". The key uses the written local time,
        // not the instant, so it doesn't depend on this computer's time zone. It does depend on
        // the order of rows within a minute.
        const std::size_t ordinal = ++per_minute[minute];

        // Stays in place when the field is empty or names an unknown mood. Each unknown name is
        // reported once, whatever its case and however many rows use it.
        std::string mood = context.default_mood;
        const std::string mood_name(trimmed(field(fields, columns.mood)));
        if (!mood_name.empty()) {
            const std::string lower = ascii_lowered(mood_name);
            const auto* known =
                std::ranges::find(daylio_moods, lower, &decltype(daylio_moods)::value_type::first);
            if (known != daylio_moods.end()) {
                mood = known->second;
            } else if (renamed_moods.insert(lower).second) {
                journal.skipped.push_back({.what = "心情" + field_quoted(mood_name),
                                           .why = "不是默认的五种心情之一，记为 " + mood});
            }
        }

        TRY(count_entry(journal, file->name, row.line));
        // The update time is the later of the entry's own time and the file's modification time,
        // so it never falls before the creation time, even for an entry dated after the file was
        // written.
        add_entry(journal, context,
                  {
                      .id = derived_entry_id(JournalFormat::Daylio,
                                             minute + "#" + std::to_string(ordinal)),
                      .title = columns.note_title ? note_line(field(fields, columns.note_title))
                                                  : std::string(),
                      .content = note_markdown(field(fields, columns.note)),
                      .mood = std::move(mood),
                      .weather = {},
                      .tags = tag_text(daylio_activities(field(fields, columns.activities))),
                      .date = day,
                      .created_at = instant_text(created),
                      .updated_at = instant_text(std::max(created, file->modified)),
                  });
    }
    return journal;
}

}  // namespace quillnest
