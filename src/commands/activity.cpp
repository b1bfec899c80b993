#include "commands/activity.hpp"

#include "commands/lock_gate.hpp"
#include "db/sealed_scan.hpp"
#include "models/calendar_date.hpp"
#include "models/tag_list.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace quillnest {

namespace {

// Gathers rows that come ordered by date into one DayActivity a day. A day has a handful of moods,
// short enough to be kept inside their strings, so counting them allocates nothing.
class DayTally {
  public:
    void add(std::string_view date, std::string_view mood, std::int64_t characters) {
        if (!m_open || date != m_day.date) {
            close_day();
            m_day.date = date;
            m_open = true;
        }
        ++m_day.entries;
        m_day.characters += characters;
        const auto found = std::ranges::find(m_moods, mood, &MoodStat::mood);
        if (found != m_moods.end()) {
            ++found->count;
        } else {
            m_moods.push_back({.mood = std::string(mood), .count = 1});
        }
    }

    std::vector<DayActivity> finish() && {
        close_day();
        return std::move(m_days);
    }

  private:
    void close_day() {
        if (m_open && parse_calendar_date(m_day.date)) {
            m_day.moods = m_moods;
            std::ranges::sort(m_day.moods, [](const MoodStat& a, const MoodStat& b) {
                return a.count != b.count ? a.count > b.count : a.mood < b.mood;
            });
            m_days.push_back(std::move(m_day));
        }
        m_day = DayActivity{};
        m_moods.clear();
        m_open = false;
    }

    std::vector<DayActivity> m_days;
    DayActivity m_day;
    std::vector<MoodStat> m_moods;
    bool m_open = false;
};

Result<void> tally_plain(Database::Locked& connection, const std::string& from,
                         const std::string& to, DayTally& tally) {
    Statement rows =
        TRY(connection.prepare("SELECT date, mood, IFNULL(LENGTH(content), 0) FROM diary_entries "
                               "WHERE date BETWEEN ?1 AND ?2 ORDER BY date"));
    TRY(rows.bind_text(1, from));
    TRY(rows.bind_text(2, to));
    // The date needs no check of its own: only a day in the "YYYY-MM-DD" form, all ASCII, is
    // answered. The mood is read with its check.
    while (TRY(rows.step())) {
        tally.add(rows.column_bytes_view(0).value_or(""), TRY(rows.column_text_view(1)),
                  TRY(rows.column_int64(2)));
    }
    return {};
}

// The same rows with content and mood opened on a second thread; the characters are counted as
// LENGTH counts them.
Result<void> tally_sealed(Database::Locked& connection, EntryCipher& cipher,
                          const std::string& from, const std::string& to, DayTally& tally) {
    constexpr std::array<SealedColumn, 2> sealed{{
        {.index = 1, .name = "content"},
        {.index = 2, .name = "mood"},
    }};
    Statement rows = TRY(connection.prepare(
        "SELECT id, content, mood, date FROM diary_entries WHERE date BETWEEN ?1 AND ?2 "
        "ORDER BY date"));
    TRY(rows.bind_text(1, from));
    TRY(rows.bind_text(2, to));
    SealedScan scan(cipher, 4, sealed);
    return scan.run(rows, [&](SealedScan::Row row) -> Result<void> {
        tally.add(row[3], row[2], sqlite_text_length(row[1]));
        return {};
    });
}

// Counts with lookups by view, so that a tag seen before costs no allocation.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};
using TagCounts = std::unordered_map<std::string, std::int64_t, TextHash, std::equal_to<>>;

// Counts each distinct tag of one entry. A tag not seen before is checked as UTF-8 before it is
// kept; `check` answers whether the whole text is valid, and is asked only then.
template <typename Check>
Result<void> count_tags(std::string_view tags, TagCounts& counts,
                        std::vector<std::string_view>& found, Check check) {
    distinct_tags(tags, found);
    for (const std::string_view tag : found) {
        if (auto known = counts.find(tag); known != counts.end()) {
            ++known->second;
        } else {
            TRY(check());
            counts.emplace(tag, 1);
        }
    }
    return {};
}

Result<void> count_plain_tags(Database::Locked& connection, TagCounts& counts) {
    Statement rows = TRY(connection.prepare("SELECT tags FROM diary_entries"));
    std::vector<std::string_view> found;
    // Reading the text with its check fails exactly where the plain read of this row would.
    const auto check = [&rows] {
        return rows.column_text_view(0);
    };
    while (TRY(rows.step())) {
        const auto bytes = rows.column_bytes_view(0);
        const std::string_view tags = bytes ? *bytes : TRY(check());
        TRY(count_tags(tags, counts, found, check));
    }
    return {};
}

Result<void> count_sealed_tags(Database::Locked& connection, EntryCipher& cipher,
                               TagCounts& counts) {
    constexpr std::array<SealedColumn, 1> sealed{{{.index = 1, .name = "tags"}}};
    Statement rows = TRY(connection.prepare("SELECT id, tags FROM diary_entries"));
    SealedScan scan(cipher, 2, sealed);
    std::vector<std::string_view> found;
    // The scan has checked every opened text already.
    const auto checked = [] {
        return Result<void>{};
    };
    return scan.run(rows, [&](SealedScan::Row row) -> Result<void> {
        return count_tags(row[1], counts, found, checked);
    });
}

std::vector<TagStat> ranked(const TagCounts& counts) {
    std::vector<TagStat> stats;
    stats.reserve(counts.size());
    for (const auto& [tag, count] : counts) {
        stats.push_back({.tag = tag, .count = count});
    }
    std::ranges::sort(stats, [](const TagStat& a, const TagStat& b) {
        return a.count != b.count ? a.count > b.count : a.tag < b.tag;
    });
    return stats;
}

}  // namespace

Result<std::vector<DayActivity>> get_activity(AppState& state, const std::string& from,
                                              const std::string& to) {
    const HeldKey key = TRY(require_unlocked(state));
    auto connection = state.db.lock();
    DayTally tally;
    TRY(connection.with_entries(key, Access::Read, [&](const EntryColumns& columns) {
        return columns.cipher() == nullptr
                   ? tally_plain(connection, from, to, tally)
                   : tally_sealed(connection, *columns.cipher(), from, to, tally);
    }));
    return std::move(tally).finish();
}

Result<std::vector<DayCharacters>> get_daily_characters(AppState& state) {
    const HeldKey key = TRY(require_unlocked(state));
    auto connection = state.db.lock();
    std::vector<DayCharacters> days;
    const auto add = [&days](std::string_view date, std::int64_t characters) {
        if (days.empty() || days.back().date != date) {
            days.push_back({.date = std::string(date), .characters = 0});
        }
        days.back().characters += characters;
    };
    auto read = connection.with_entries(
        key, Access::Read, [&](const EntryColumns& columns) -> Result<void> {
            if (columns.cipher() == nullptr) {
                Statement rows = TRY(connection.prepare(
                    "SELECT date, IFNULL(SUM(LENGTH(content)), 0) FROM diary_entries GROUP BY "
                    "date ORDER BY date"));
                while (TRY(rows.step())) {
                    add(rows.column_bytes_view(0).value_or(""), TRY(rows.column_int64(1)));
                }
                return {};
            }
            constexpr std::array<SealedColumn, 1> sealed{{{.index = 1, .name = "content"}}};
            Statement rows = TRY(
                connection.prepare("SELECT id, content, date FROM diary_entries ORDER BY date"));
            SealedScan scan(*columns.cipher(), 3, sealed);
            return scan.run(rows, [&](SealedScan::Row row) -> Result<void> {
                add(row[2], sqlite_text_length(row[1]));
                return {};
            });
        });
    TRY(read);
    return days;
}

Result<std::vector<TagStat>> get_tag_stats(AppState& state) {
    const HeldKey key = TRY(require_unlocked(state));
    auto connection = state.db.lock();
    TagCounts counts;
    TRY(connection.with_entries(key, Access::Read, [&](const EntryColumns& columns) {
        return columns.cipher() == nullptr
                   ? count_plain_tags(connection, counts)
                   : count_sealed_tags(connection, *columns.cipher(), counts);
    }));
    return ranked(counts);
}

}  // namespace quillnest
