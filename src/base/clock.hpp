#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillnest {

// A moment as the system's local time zone shows it: the day, and the minutes since its midnight.
struct LocalMoment {
    std::chrono::year_month_day date;
    int minute_of_day = 0;
};

// Where commands learn the time: the current instant in UTC, and today's date and the time of
// day in the system's local time zone. Tests put a fixed clock in its place.
class Clock {
  public:
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    Clock(Clock&&) = delete;
    Clock& operator=(Clock&&) = delete;
    virtual ~Clock() = default;

    [[nodiscard]] virtual std::chrono::sys_time<std::chrono::nanoseconds> now() const = 0;
    [[nodiscard]] virtual std::chrono::year_month_day today() const = 0;
    // The day and the time of day, read together so that they agree around midnight.
    [[nodiscard]] virtual LocalMoment local_now() const = 0;
};

class SystemClock final : public Clock {
  public:
    [[nodiscard]] std::chrono::sys_time<std::chrono::nanoseconds> now() const override;
    [[nodiscard]] std::chrono::year_month_day today() const override;
    [[nodiscard]] LocalMoment local_now() const override;
};

// RFC 3339 in UTC with the offset written "+00:00", and as many fraction digits (none, 3, 6 or
// 9) as the nanoseconds need: 2025-03-14T08:15:30.123456+00:00.
std::string rfc3339_utc(std::chrono::sys_time<std::chrono::nanoseconds> instant);

// The instant of an RFC 3339 text with any offset and up to nine fraction digits; nothing for a
// text of another form or an impossible date or time.
std::optional<std::chrono::sys_time<std::chrono::nanoseconds>> parse_rfc3339(std::string_view text);

// "%Y-%m-%d": four-digit year, two-digit month and day.
std::string date_text(std::chrono::year_month_day date);

}  // namespace quillnest
