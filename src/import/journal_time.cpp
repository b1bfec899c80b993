/*
 * Reads the dates and times that journals write and writes them back in the diary's own forms.
 * Text parsers accept or refuse a string as a whole and give nothing on any mismatch, so a caller
 * never receives half a date. A parsed day and time of day add up to a local time, which a zone
 * turns into an instant by subtracting its offset, and that instant can then be written out as
 * text. A null zone pointer stands for UTC throughout, where both conversions keep the count of
 * seconds unchanged.
 */
#include "import/journal_time.hpp"

#include "base/clock.hpp"
#include "import/import_limits.hpp"

#include <date/tz.h>

#include <charconv>
#include <exception>

namespace quillnest {

namespace {

using namespace std::chrono;

// The database's local time and this program's are one count of seconds in two libraries' types.
date::local_seconds to_date_local(local_seconds local) {
    return date::local_seconds{local.time_since_epoch()};
}

// Takes digits only, and all of the text: "07" gives 7, while "7a", "-7", " 7" and the empty text
// give nothing, as does a number too large for an unsigned.
std::optional<unsigned> number(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<TimeZone> TimeZone::named(std::string_view name) {
    // These names skip the lookup, so UTC works even where the zone database cannot be read.
    if (name == "UTC" || name == "GMT" || name == "Etc/UTC") {
        return TimeZone(nullptr);
    }
    // The database throws for a name it does not hold, and for a broken database.
    try {
        return TimeZone(date::locate_zone(name));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TimeZone TimeZone::local() {
    try {
        return TimeZone(date::current_zone());
    } catch (const std::exception&) {
        return TimeZone(nullptr);
    }
}

local_seconds TimeZone::to_local(sys_seconds instant) const {
    if (m_zone == nullptr) {
        return local_seconds{instant.time_since_epoch()};
    }
    // The offset depends on the instant, since a zone's rules change over the years; at +08:00,
    // 00:15 UTC becomes 08:15 local.
    const auto info = m_zone->get_info(date::sys_seconds{instant.time_since_epoch()});
    return local_seconds{instant.time_since_epoch() + info.offset};
}

sys_seconds TimeZone::to_instant(local_seconds local) const {
    if (m_zone == nullptr) {
        return sys_seconds{local.time_since_epoch()};
    }
    // Unique and repeated times take the first offset; so does a skipped one, which lands it
    // after the change.
    const auto info = m_zone->get_info(to_date_local(local));
    // Where clocks jump from 02:00 at +01:00 to 03:00 at +02:00, the skipped 02:30 takes +01:00
    // and gives 01:30 UTC, which reads 03:30 local.
    return sys_seconds{local.time_since_epoch() - info.first.offset};
}

std::string instant_text(sys_seconds instant) {
    // Written from the seconds themselves: in the clock's nanoseconds only the years 1678 to 2261
    // fit, and a journal's dates may lie anywhere in the years 1 to 9999.
    const auto day = floor<days>(instant);
    // `floor` rounds towards the past, so the rest of the day is never negative, even before 1970:
    // one second before the epoch is 1969-12-31 and 23:59:59. `two_digits` relies on this, as it
    // is right only for 0 to 99.
    const hh_mm_ss time{instant - day};
    auto two_digits = [](auto count) {
        const auto value = static_cast<int>(count);
        return std::string{static_cast<char>('0' + value / 10),
                           static_cast<char>('0' + value % 10)};
    };
    return date_text(year_month_day{day}) + "T" + two_digits(time.hours().count()) + ":" +
           two_digits(time.minutes().count()) + ":" + two_digits(time.seconds().count()) + "+00:00";
}

std::string local_date_text(local_seconds local) {
    return date_text(year_month_day{floor<days>(local)});
}

bool in_imported_years(year_month_day day) {
    return day.year() >= year(import_first_year) && day.year() <= year(import_last_year);
}

std::string imported_years_text() {
    return std::to_string(import_first_year) + " 至 " + std::to_string(import_last_year) + " 年";
}

std::optional<year_month_day> parse_date(std::string_view text) {
    // The length is checked first, which makes the fixed positions below safe to index; both
    // separators must be the same, so "2024-03/01" is refused.
    if (text.size() != 10 || (text[4] != '-' && text[4] != '/' && text[4] != '.') ||
        text[7] != text[4]) {
        return std::nullopt;
    }
    const auto y = number(text.substr(0, 4));
    const auto m = number(text.substr(5, 2));
    const auto d = number(text.substr(8, 2));
    if (!y || !m || !d) {
        return std::nullopt;
    }
    const year_month_day date{year(static_cast<int>(*y)), month(*m), day(*d)};
    // Numbers that parse may still name no day: 2024-02-30 is refused by `ok()`.
    if (!date.ok() || !in_imported_years(date)) {
        return std::nullopt;
    }
    return date;
}

std::optional<seconds> parse_time_of_day(std::string_view text) {
    // Hours to add for a twelve-hour clock; it stays empty when there is no suffix, which selects
    // the 0 to 23 range below.
    std::optional<unsigned> shift;
    if (text.size() > 3 && text[text.size() - 3] == ' ') {
        const std::string_view suffix = text.substr(text.size() - 2);
        if (suffix == "AM" || suffix == "am") {
            shift = 0;
        } else if (suffix == "PM" || suffix == "pm") {
            shift = 12;
        } else {
            return std::nullopt;
        }
        text.remove_suffix(3);
    }
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 2) {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(colon + 1);
    const auto second_colon = rest.find(':');
    const auto hours = number(text.substr(0, colon));
    const auto minutes = number(rest.substr(0, second_colon));
    const auto secs = second_colon == std::string_view::npos
                          ? std::optional<unsigned>{0}
                          : number(rest.substr(second_colon + 1));
    // Minutes and seconds need exactly two digits, the hour one or two. In "8:15:30" `rest` is
    // "15:30" and its colon is at 2, leaving 5 - 2 - 1 = 2 digits of seconds.
    if (!hours || !minutes || !secs || rest.substr(0, second_colon).size() != 2 ||
        (second_colon != std::string_view::npos && rest.size() - second_colon - 1 != 2) ||
        *minutes > 59 || *secs > 59) {
        return std::nullopt;
    }
    unsigned hour = *hours;
    if (shift) {
        if (hour < 1 || hour > 12) {
            return std::nullopt;
        }
        // Twelve counts as zero before the shift: 12 AM is 0, 12 PM is 12 and 1 PM is 13.
        hour = hour % 12 + *shift;
    } else if (hour > 23) {
        return std::nullopt;
    }
    return std::chrono::hours(hour) + std::chrono::minutes(*minutes) + seconds(*secs);
}

std::optional<sys_seconds> parse_instant(std::string_view text) {
    const auto instant = parse_rfc3339(text);
    if (!instant) {
        return std::nullopt;
    }
    // Fractions of a second are dropped towards the past, before 1970 too.
    return floor<seconds>(*instant);
}

}  // namespace quillnest
