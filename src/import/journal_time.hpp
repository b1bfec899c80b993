#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace date {
class time_zone;  // NOLINT(readability-identifier-naming): the date library's own name
}

namespace quillnest {

// A time zone of the system's database, for journals that write local times or name the zone an
// entry was written in.
class TimeZone {
  public:
    // The zone of an IANA name ("Asia/Shanghai"); nothing for a name the database does not know.
    static std::optional<TimeZone> named(std::string_view name);
    // This computer's zone, or UTC when it has none the database knows.
    static TimeZone local();

    [[nodiscard]] std::chrono::local_seconds to_local(std::chrono::sys_seconds instant) const;
    // A wall-clock time that a change of the clocks skipped is taken as after the change; one
    // that it repeated, as its first occurrence.
    [[nodiscard]] std::chrono::sys_seconds to_instant(std::chrono::local_seconds local) const;

  private:
    explicit TimeZone(const date::time_zone* zone) : m_zone(zone) {}
    // Null for UTC.
    const date::time_zone* m_zone;
};

// The instant in the form the diary stores, RFC 3339 in UTC with "+00:00".
std::string instant_text(std::chrono::sys_seconds instant);

// The calendar date of a local time, "%Y-%m-%d".
std::string local_date_text(std::chrono::local_seconds local);

// Whether the day falls in the years an import takes (1700 to 2200), and those years in words.
bool in_imported_years(std::chrono::year_month_day day);
std::string imported_years_text();

// A date written "YYYY-MM-DD" (also with "/" or "." between) in the years an import takes (1700 to
// 2200); nothing for any other text, an impossible date or one of another year.
std::optional<std::chrono::year_month_day> parse_date(std::string_view text);

// A time of day "H:MM", "HH:MM" or "HH:MM:SS", optionally followed by " AM" or " PM" (a
// twelve-hour clock, as some exports write); nothing for any other text.
std::optional<std::chrono::seconds> parse_time_of_day(std::string_view text);

// An ISO 8601 instant with its offset or "Z" ("2024-03-01T08:15:30Z",
// "2024-03-01T08:15:30.250+08:00"), to the second.
std::optional<std::chrono::sys_seconds> parse_instant(std::string_view text);

}  // namespace quillnest
