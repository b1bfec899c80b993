/*
 * Converts between a backup's file name and its parts: time of creation in UTC, kind and sequence
 * number. `text` writes the one accepted form and `parse` takes it apart from left to right,
 * refusing whatever `text` would not write. For example, quillnest-20240229-134505-manual-2.db is
 * the second manual backup of that second, and a first one has no number at the end. Both sides
 * share the prefix, the suffix and the words of `kind_text`, so changing any of them makes
 * existing names unreadable.
 */
#include "models/backup_name.hpp"

#include <array>
#include <charconv>
#include <cstdio>

namespace quillnest {

namespace {

constexpr std::string_view prefix = "quillnest-";
constexpr std::string_view suffix = ".db";
// No word of these kinds begins another, so `parse` can settle on the first that matches, whatever
// the order.
constexpr std::array kinds{BackupKind::Auto, BackupKind::Manual, BackupKind::BeforeRestore};

std::optional<int> digits(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12a", an empty text and a value too large for int all
    // give nothing. Leading zeros pass, as "02" for a month must.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() ||
        text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    return value;
}

std::optional<std::chrono::sys_seconds> parse_compact(std::string_view text) {
    if (text.size() != 15 || text[8] != '-') {
        return std::nullopt;
    }
    const auto year = digits(text.substr(0, 4));
    const auto month = digits(text.substr(4, 2));
    const auto day = digits(text.substr(6, 2));
    const auto hour = digits(text.substr(9, 2));
    const auto minute = digits(text.substr(11, 2));
    const auto second = digits(text.substr(13, 2));
    if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 ||
        *second > 59) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{*year},
                                           std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    // Refuses days the calendar lacks, such as 20230229 or month 13, which the digits alone let
    // through.
    if (!date.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days{date} + std::chrono::hours{*hour} + std::chrono::minutes{*minute} +
           std::chrono::seconds{*second};
}

}  // namespace

std::string_view kind_text(BackupKind kind) {
    switch (kind) {
        case BackupKind::Auto:
            return "auto";
        case BackupKind::Manual:
            return "manual";
        case BackupKind::BeforeRestore:
            return "before_restore";
    }
    // Reached just by a value that is none of the enumerators.
    return "manual";
}

std::string compact_utc(std::chrono::sys_seconds instant) {
    // Rounds down, also before 1970, so the time of day is not negative: one second before the
    // epoch gives 19691231-235959.
    const auto day = std::chrono::floor<std::chrono::days>(instant);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{instant - day};
    std::array<char, 32> text{};
    (void)std::snprintf(text.data(), text.size(), "%04d%02u%02u-%02d%02d%02d",
                        static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                        static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                        static_cast<int>(time.minutes().count()),
                        static_cast<int>(time.seconds().count()));
    return text.data();
}

std::optional<BackupName> BackupName::parse(std::string_view text) {
    if (!text.starts_with(prefix) || !text.ends_with(suffix)) {
        return std::nullopt;
    }
    // The length cannot wrap: the prefix has no dot and the suffix no dash, so they cannot overlap
    // in a text that has both.
    std::string_view rest = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    const auto created = parse_compact(rest.substr(0, 15));
    // 17 is the 15 characters of the time, a dash and at least one character of the kind.
    if (!created || rest.size() < 17 || rest[15] != '-') {
        return std::nullopt;
    }
    rest.remove_prefix(16);
    for (const BackupKind kind : kinds) {
        const std::string_view word = kind_text(kind);
        if (!rest.starts_with(word)) {
            continue;
        }
        const std::string_view tail = rest.substr(word.size());
        BackupName name{.created = *created, .kind = kind, .sequence = 1};
        if (tail.empty()) {
            return name;
        }
        // What follows the kind must be a dash and a number, so "manualx" and "manual-" are
        // refused. The test of tail[1] below runs after a number was found, so that character
        // exists.
        const auto sequence = tail.front() == '-' ? digits(tail.substr(1)) : std::nullopt;
        // Only the form text() writes names a backup: no "-1", no leading zeros.
        if (!sequence || *sequence < 2 || *sequence > BackupName::max_sequence || tail[1] == '0') {
            return std::nullopt;
        }
        name.sequence = *sequence;
        return name;
    }
    return std::nullopt;
}

std::string BackupName::text() const {
    std::string name =
        std::string(prefix) + compact_utc(created) + "-" + std::string(kind_text(kind));
    // The first backup gets no number, which `parse` reads back as sequence 1.
    if (sequence > 1) {
        // Appended piece by piece: g++ 12 at -O2 wrongly reports `"-" + std::to_string(...)`
        // as an overlapping copy (-Wrestrict), which stops a release build.
        name += '-';
        name += std::to_string(sequence);
    }
    return name + std::string(suffix);
}

bool BackupName::newer_than(const BackupName& other) const {
    // The kind does not count: with equal time and sequence, neither name is newer.
    if (created != other.created) {
        return created > other.created;
    }
    return sequence > other.sequence;
}

}  // namespace quillnest
