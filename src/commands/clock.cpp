/*
 * Reads the system clock, as an instant or as the local calendar date, and formats dates and
 * instants as fixed-width text. The instant's text is built from the date's text, a time of day
 * taken in UTC and a fraction of varying length.
 */
#include "commands/clock.hpp"

#include <array>
#include <cstdio>
#include <ctime>

namespace quillnest {

namespace {

std::string two_digits(unsigned value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string four_digits(int value) {
    std::array<char, 16> text{};
    (void)std::snprintf(text.data(), text.size(), "%04d", value);
    return text.data();
}

// Picks the shortest of no digits, three, six or nine that loses nothing, testing the coarsest
// unit first. 500'000'000 gives ".500", while 1'500'000 is no whole number of milliseconds and
// gives ".001500". Expects less than one second and nothing negative.
std::string fraction(std::int64_t nanoseconds) {
    std::array<char, 16> text{};
    if (nanoseconds == 0) {
        return {};
    }
    if (nanoseconds % 1'000'000 == 0) {
        (void)std::snprintf(text.data(), text.size(), ".%03lld",
                            static_cast<long long>(nanoseconds / 1'000'000));
    } else if (nanoseconds % 1'000 == 0) {
        (void)std::snprintf(text.data(), text.size(), ".%06lld",
                            static_cast<long long>(nanoseconds / 1'000));
    } else {
        (void)std::snprintf(text.data(), text.size(), ".%09lld",
                            static_cast<long long>(nanoseconds));
    }
    return text.data();
}

}  // namespace

std::chrono::sys_time<std::chrono::nanoseconds> SystemClock::now() const {
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

// The date in the process's local time zone, so near midnight it can differ from the UTC date of
// now().
std::chrono::year_month_day SystemClock::today() const {
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        // Only a time beyond what the C library can represent gets here; UTC is the best left.
        return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(now())};
    }
    // The C library counts years from 1900 and months from 0.
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::string date_text(std::chrono::year_month_day date) {
    return four_digits(static_cast<int>(date.year())) + "-" +
           two_digits(static_cast<unsigned>(date.month())) + "-" +
           two_digits(static_cast<unsigned>(date.day()));
}

std::string rfc3339_utc(std::chrono::sys_time<std::chrono::nanoseconds> instant) {
    // Rounding down rather than toward zero keeps the time of day from being negative before 1970:
    // one nanosecond before the epoch becomes 1969-12-31T23:59:59.999999999+00:00.
    const auto day = std::chrono::floor<std::chrono::days>(instant);
    const std::chrono::hh_mm_ss time{instant - day};
    return date_text(std::chrono::year_month_day{day}) + "T" +
           two_digits(static_cast<unsigned>(time.hours().count())) + ":" +
           two_digits(static_cast<unsigned>(time.minutes().count())) + ":" +
           two_digits(static_cast<unsigned>(time.seconds().count())) +
           fraction(time.subseconds().count()) + "+00:00";
}

}  // namespace quillnest
