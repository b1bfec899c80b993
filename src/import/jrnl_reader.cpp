/*
 * Turns a JSON export into a journal of diary entries. It first settles which file is the export,
 * reads its whole text, and then handles the entries one at a time as the JSON reader hands them
 * over. Each dated entry becomes a diary entry whose id comes from its local minute and its place
 * within that minute, so the order of the list matters. An entry without a date is noted as
 * skipped, whereas a date or time that cannot be read ends the import with a reason.
 */
#include "import/jrnl_reader.hpp"

#include "base/clock.hpp"
#include "base/result.hpp"
#include "import/import_limits.hpp"
#include "import/journal_entries.hpp"
#include "import/journal_json.hpp"
#include "import/journal_time.hpp"

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>

namespace quillnest {

namespace {

using Json = nlohmann::json;
using namespace std::chrono;

// The export itself: the one file chosen, or the one JSON file at the top of a folder.
Decoded<const SourceFiles::File*> export_file(const SourceFiles& files) {
    if (files.is_single_file()) {
        return &files.files().front();
    }
    const SourceFiles::File* found = nullptr;
    for (const SourceFiles::File& file : files.files()) {
        // A slash in the name means the file lies in a subfolder; such files and those of other
        // kinds neither count as the export nor make the choice ambiguous.
        if (file.name.find('/') != std::string::npos || !has_json_extension(file.name)) {
            continue;
        }
        if (found != nullptr) {
            return std::unexpected(files.label() + " 中有多个 JSON 文件，请选择要导入的那一个");
        }
        found = &file;
    }
    if (found == nullptr) {
        return std::unexpected(files.label() + " 中没有日记的 JSON 文件");
    }
    return found;
}

// Seconds are cut off, not rounded: 08:15:59 is 29759 seconds, so 495 whole minutes, and gives
// "08:15". The time must lie within one day to fit two digits.
std::string minute_text(seconds time_of_day) {
    const auto minutes_of_day = duration_cast<minutes>(time_of_day).count();
    const auto two_digits = [](long long value) {
        return std::string{static_cast<char>('0' + value / 10),
                           static_cast<char>('0' + value % 10)};
    };
    return two_digits(minutes_of_day / 60) + ":" + two_digits(minutes_of_day % 60);
}

Decoded<Journal> read_export(const SourceFiles& files, const SourceFiles::File& file,
                             const JournalContext& context) {
    const std::string text = TRY(files.read(file.name, import_max_text_bytes));
    const TimeZone zone = TimeZone::local();
    Journal journal;
    journal.format = JournalFormat::Jrnl;
    // How many entries of each minute came before, for the identity of the next one.
    std::map<std::string, std::size_t, std::less<>> of_minute;
    // Captures by reference are sound because the reader calls this on the calling thread and is
    // done with it before the locals above go away.
    const auto take = [&](const Json& entry, std::size_t index) -> Decoded<void> {
        // Counted before anything else, so entries skipped below count as well.
        TRY(count_entry(journal, file.name));
        const std::string* date_written = json_text(entry, "date");
        if (date_written == nullptr) {
            journal.skipped.push_back(
                {.what = file.name + " 的第 " + std::to_string(index + 1) + " 个条目",
                 .why = "没有日期"});
            return {};
        }
        const auto date = parse_date(*date_written);
        if (!date) {
            return std::unexpected(file.name + ": 第 " + std::to_string(index + 1) +
                                   " 个条目的日期“" + *date_written + "”不是 " +
                                   imported_years_text() + "间的日期");
        }
        // An entry whose time is missing or not a string is taken as written at midnight.
        seconds time_of_day{0};
        if (const std::string* time_written = json_text(entry, "time")) {
            const auto parsed = parse_time_of_day(*time_written);
            if (!parsed) {
                return std::unexpected(file.name + ": 第 " + std::to_string(index + 1) +
                                       " 个条目的时间“" + *time_written + "”无法读取");
            }
            time_of_day = *parsed;
        }
        // The export's times carry no zone, so they are read in this computer's zone; the same
        // file imported under another zone gives other instants, but the same ids and dates.
        const sys_seconds created = zone.to_instant(local_days(*date) + time_of_day);
        const year_month_day created_day{floor<days>(created)};
        // The instant's UTC day can leave the range though the local date is inside it: midnight
        // on 1700-01-01 at +08:00 falls on 1699-12-31 in UTC.
        if (!in_imported_years(*date) || !in_imported_years(created_day)) {
            return std::unexpected(file.name + ": 第 " + std::to_string(index + 1) +
                                   " 个条目的日期“" + *date_written + "”不是 " +
                                   imported_years_text() + "间的日期");
        }
        const std::string minute = date_text(*date) + "T" + minute_text(time_of_day);
        // Counts from 1, as a new key starts at zero: two entries at 08:15 on 2024-03-01 end their
        // identities in "2024-03-01T08:15#1" and "#2". Swapping them in the export would swap
        // their ids.
        const std::size_t ordinal = ++of_minute[minute];

        std::vector<std::string> tags;
        if (const auto list = entry.find("tags"); list != entry.end() && list->is_array()) {
            for (const Json& tag : *list) {
                // Tags that are not strings are passed over. Only one leading "@" goes, so "@work"
                // becomes "work"; the view points into `entry`, and `emplace_back` copies it
                // before the entry is dropped.
                if (tag.is_string()) {
                    std::string_view name = tag.get_ref<const std::string&>();
                    if (name.starts_with('@')) {
                        name.remove_prefix(1);
                    }
                    tags.emplace_back(name);
                }
            }
        }
        if (const auto starred = entry.find("starred");
            starred != entry.end() && starred->is_boolean() && starred->get<bool>()) {
            tags.emplace_back(starred_tag);
        }
        const std::string* title = json_text(entry, "title");
        const std::string* body = json_text(entry, "body");

        DiaryEntry made;
        made.id = derived_entry_id(JournalFormat::Jrnl, minute + "#" + std::to_string(ordinal));
        made.title = title != nullptr ? *title : "";
        made.content = body != nullptr ? *body : "";
        made.mood = context.default_mood;
        made.tags = tag_text(tags);
        // The date stays the local one as written, while `created_at` is in UTC and may show the
        // day before or after.
        made.date = date_text(*date);
        made.created_at = instant_text(created);
        // The export keeps no time of change: the file's own stands for it, so an unchanged
        // export changes nothing and a newer one updates what differs.
        made.updated_at = instant_text(std::max(created, file.modified));
        add_entry(journal, context, std::move(made));
        return {};
    };
    // False means there was no list at all; an empty list is still an export and gives a journal
    // without entries.
    const bool listed = TRY(read_json_entries(text, file.name, take));
    if (!listed) {
        return std::unexpected(file.name + ": 没有 entries 列表，不是日记的导出");
    }
    return journal;
}

}  // namespace

Decoded<Journal> read_jrnl(const SourceFiles& files, const JournalContext& context) {
    // The file is chosen first, so a wrong choice is reported before any text is read.
    const SourceFiles::File* file = TRY(export_file(files));
    // Nothing here throws but for want of memory, which ends this import, not the program.
    try {
        return read_export(files, *file, context);
    } catch (const std::exception&) {
        return std::unexpected(files.label() + ": 内存不足，无法读取");
    }
}

}  // namespace quillnest
