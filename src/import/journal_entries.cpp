/*
 * Provides the shared steps that turn what a reader found into a journal ready to merge. A reader
 * calls count_entry before each add_entry, which may also stream a copy, and settle_journal once
 * after the last, since duplicates show only in the full list. Settling works on the journal in
 * place and tells whether the copies already streamed still match it. Ids are hashes of an
 * identity, so nothing is remembered between imports, and failures come back as reason texts.
 */
#include "import/journal_entries.hpp"

#include "base/clock.hpp"
#include "base/random_id.hpp"
#include "base/result.hpp"
#include "base/utf8.hpp"
#include "crypto/digest.hpp"
#include "import/import_limits.hpp"
#include "import/journal_text.hpp"
#include "import/journal_time.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>

namespace quillnest {

namespace {

// The first 16 of the digest's 32 bytes become the id. The zero byte keeps domain and identity
// apart: without it "ab" with "c" and "a" with "bc" would hash alike. Any change to these inputs
// gives every entry or photo a new id.
std::string derived_uuid(std::string_view domain, std::string_view identity) {
    std::string named(domain);
    named.push_back('\0');
    named.append(identity);
    const auto digest = sha256(named);
    std::array<unsigned char, 16> bytes{};
    std::copy_n(digest.begin(), bytes.size(), bytes.begin());
    return uuid_text(bytes);
}

// The entry's date a real day and its instants real moments, all within the years an import
// takes; an instant beyond the clock's own years does not parse at all.
Decoded<void> check_dates(const DiaryEntry& entry) {
    // Floor, not a cast, finds the day: instants before 1970 are negative, and rounding towards
    // zero would count 1699-12-31 23:00 as a day of 1700.
    const auto in_years = [](std::string_view text) {
        const auto instant = parse_rfc3339(text);
        return instant && in_imported_years(std::chrono::year_month_day{
                              std::chrono::floor<std::chrono::days>(*instant)});
    };
    if (!parse_date(entry.date) || !in_years(entry.created_at) || !in_years(entry.updated_at)) {
        return std::unexpected(entry_label(entry) + " 的日期不在 " + imported_years_text() +
                               "之间");
    }
    return {};
}

}  // namespace

std::string entry_label(const DiaryEntry& entry) {
    constexpr std::size_t longest_title = 40;
    std::string_view title = entry.title;
    if (title.size() > longest_title) {
        // Fourteen characters of three bytes make 42 bytes: byte 40 is inside the last one, so the
        // cut moves back to 39 and thirteen remain. The limit is in bytes, not characters.
        std::size_t cut = longest_title;
        // Back to the start of a character, never inside one.
        while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0U) == 0x80U) {
            --cut;
        }
        title = title.substr(0, cut);
    }
    std::string label = "条目 " + entry.date;
    if (!title.empty()) {
        label += "“" + std::string(title) + (title.size() < entry.title.size() ? "…”" : "”");
    }
    return label;
}

std::string derived_entry_id(JournalFormat format, std::string_view identity) {
    // The format is part of the domain, so equal identities in two formats stay two entries.
    return derived_uuid("inkmoss import entry " + std::string(format_name(format)), identity);
}

std::string derived_photo_id(std::string_view identity) {
    return derived_uuid("inkmoss import photo", identity);
}

std::string tag_text(const std::vector<std::string>& tags) {
    std::string text;
    std::set<std::string, std::less<>> seen;
    for (const std::string& tag : tags) {
        std::string piece;
        for (const char c : trimmed(tag)) {
            if (c == ',') {
                piece += "，";
            } else {
                piece.push_back(c);
            }
        }
        // Compared after trimming and comma replacement, so " a ", "b,c" and "a" give "a, b，c".
        if (piece.empty() || !seen.insert(piece).second) {
            continue;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += piece;
    }
    return text;
}

std::size_t line_at(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    return static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
}

std::string line_reason(std::string_view file, std::size_t line, std::string_view what) {
    return std::string(file) + " 第 " + std::to_string(line) + " 行: " + std::string(what);
}

Decoded<void> check_text(std::string_view text, std::string_view file) {
    if (!utf8_problem(text)) {
        return {};
    }
    // No character spans a line break, so the first line that is not good text on its own holds
    // the first bad byte. (Halving the text instead would cut characters, and a prefix cut inside
    // one reads as bad too, which can point at a line far above.)
    std::size_t line = 1;
    for (std::size_t start = 0; start < text.size(); ++line) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (utf8_problem(text.substr(start, end - start))) {
            break;
        }
        start = end + 1;
    }
    return std::unexpected(line_reason(file, line, "不是有效的 UTF-8 文本"));
}

Decoded<void> count_entry(const Journal& journal, std::string_view file,
                          std::optional<std::size_t> line) {
    // With 999,999 entries held one more passes; with 1,000,000 it is refused.
    if (journal.entries.size() < import_max_entries) {
        return {};
    }
    const std::string what = "条目超过 " + std::to_string(import_max_entries) + " 篇，无法一次导入";
    return std::unexpected(line ? line_reason(file, *line, what) : std::string(file) + ": " + what);
}

void add_entry(Journal& journal, const JournalContext& context, DiaryEntry entry) {
    if (context.stream != nullptr) {
        // Before the push, which moves the entry away.
        context.stream->entry(entry);
    }
    journal.entries.push_back(std::move(entry));
}

Decoded<bool> settle_journal(Journal& journal) {
    bool as_added = true;
    for (DiaryEntry& entry : journal.entries) {
        TRY(check_dates(entry));
        for (const std::string* text :
             {&entry.title, &entry.content, &entry.mood, &entry.weather, &entry.tags}) {
            // The reason gives only the date, parsed just above, because the title may itself be
            // the bad text.
            if (utf8_problem(*text)) {
                return std::unexpected("条目 " + entry.date + " 含有无效的 UTF-8 文本");
            }
        }
        if (entry.updated_at < entry.created_at) {
            // Raised before duplicates are compared, so that the comparison below sees the settled
            // value.
            entry.updated_at = entry.created_at;
            as_added = false;
        }
    }
    // The last change of an id wins; the others are reported, in the journal's order.
    std::map<std::string, std::size_t, std::less<>> kept;
    std::vector<bool> dropped(journal.entries.size(), false);
    for (std::size_t i = 0; i < journal.entries.size(); ++i) {
        const DiaryEntry& entry = journal.entries[i];
        // A known id leaves the map as it is, and place then holds the index of the entry kept so
        // far. On equal update times the earlier one stays: updates 5, 7, 7 keep the second.
        auto [place, inserted] = kept.try_emplace(entry.id, i);
        if (inserted) {
            continue;
        }
        const std::size_t other = place->second;
        const bool newer = entry.updated_at > journal.entries[other].updated_at;
        const std::size_t loser = newer ? other : i;
        dropped[loser] = true;
        if (newer) {
            place->second = i;
        }
        const DiaryEntry& lost = journal.entries[loser];
        journal.skipped.push_back(
            {.what = entry_label(lost), .why = "与另一条目是同一条目，保留较新的一条"});
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < journal.entries.size(); ++i) {
        if (!dropped[i]) {
            // Survivors close up in order; the test avoids moving an entry onto itself, which
            // could empty it.
            if (next != i) {
                journal.entries[next] = std::move(journal.entries[i]);
            }
            ++next;
        }
    }
    // Must come before the resize, after which the sizes are always equal.
    as_added = as_added && next == journal.entries.size();
    journal.entries.resize(next);

    std::set<std::string, std::less<>> photo_ids;
    // Repeated photos go without making the result false, which speaks only of entries.
    std::erase_if(journal.photos,
                  [&](const JournalPhoto& photo) { return !photo_ids.insert(photo.id).second; });
    return as_added;
}

}  // namespace quillnest
