#include "base/clock.hpp"

#include <date/tz.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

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

// The number written by `digits` digits at `place`, moving past them.
std::optional<int> digits_at(std::string_view text, std::size_t& place, std::size_t digits) {
    if (place + digits > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t index = 0; index < digits; ++index) {
        const char digit = text[place + index];
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        value = value * 10 + (digit - '0');
    }
    place += digits;
    return value;
}

bool separator_at(std::string_view text, std::size_t& place, std::string_view allowed) {
    if (place >= text.size() || allowed.find(text[place]) == std::string_view::npos) {
        return false;
    }
    ++place;
    return true;
}

}  // namespace

std::optional<std::chrono::sys_time<std::chrono::nanoseconds>> parse_rfc3339(
    std::string_view text) {
    using namespace std::chrono;
    std::size_t place = 0;
    const auto year = digits_at(text, place, 4);
    const bool dash = separator_at(text, place, "-");
    const auto month = digits_at(text, place, 2);
    const bool dash2 = separator_at(text, place, "-");
    const auto day = digits_at(text, place, 2);
    const bool t = separator_at(text, place, "Tt ");
    const auto hour = digits_at(text, place, 2);
    const bool colon = separator_at(text, place, ":");
    const auto minute = digits_at(text, place, 2);
    const bool colon2 = separator_at(text, place, ":");
    const auto second = digits_at(text, place, 2);
    if (!year || !dash || !month || !dash2 || !day || !t || !hour || !colon || !minute || !colon2 ||
        !second || *hour > 23 || *minute > 59 || *second > 60) {
        return std::nullopt;
    }
    const year_month_day date{std::chrono::year(*year),
                              std::chrono::month(static_cast<unsigned>(*month)),
                              std::chrono::day(static_cast<unsigned>(*day))};
    // Nanoseconds since 1970 in 64 bits reach from 1677 to 2262: a year beyond is refused rather
    // than wrapped into another century.
    if (!date.ok() || date.year() < std::chrono::year{1678} ||
        date.year() > std::chrono::year{2261}) {
        return std::nullopt;
    }
    std::int64_t nanoseconds = 0;
    if (separator_at(text, place, ".")) {
        std::size_t read = 0;
        while (place < text.size() && text[place] >= '0' && text[place] <= '9') {
            if (read < 9) {
                nanoseconds = nanoseconds * 10 + (text[place] - '0');
            }
            ++read;
            ++place;
        }
        if (read == 0) {
            return std::nullopt;
        }
        for (; read < 9; ++read) {
            nanoseconds *= 10;
        }
    }
    minutes offset{0};
    if (!separator_at(text, place, "Zz")) {
        const bool ahead = place < text.size() && text[place] == '+';
        const bool sign = separator_at(text, place, "+-");
        const auto offset_hours = digits_at(text, place, 2);
        const bool colon3 = separator_at(text, place, ":");
        const auto offset_minutes = digits_at(text, place, 2);
        if (!sign || !offset_hours || !colon3 || !offset_minutes || *offset_hours > 23 ||
            *offset_minutes > 59) {
            return std::nullopt;
        }
        offset = hours(*offset_hours) + minutes(*offset_minutes);
        offset = ahead ? offset : -offset;
    }
    if (place != text.size()) {
        return std::nullopt;
    }
    return sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second) +
           std::chrono::nanoseconds(nanoseconds) - offset;
}

std::chrono::sys_time<std::chrono::nanoseconds> SystemClock::now() const {
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

std::chrono::year_month_day SystemClock::today() const {
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        // Only a time beyond what the C library can represent gets here; UTC is the best left.
        return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(now())};
    }
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

namespace {

// The day and minute of `instant` in the zone the system names now, or none when there is no
// zone database to read it from.
std::optional<LocalMoment> in_system_zone(std::chrono::sys_time<std::chrono::nanoseconds> instant) {
    try {
        const auto local =
            date::current_zone()->to_local(std::chrono::floor<std::chrono::seconds>(instant));
        const auto day = std::chrono::floor<std::chrono::days>(local);
        return LocalMoment{
            .date = std::chrono::year_month_day{std::chrono::sys_days{day.time_since_epoch()}},
            .minute_of_day = static_cast<int>(
                std::chrono::duration_cast<std::chrono::minutes>(local - day).count())};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

LocalMoment SystemClock::local_now() const {
    const auto instant = now();
    // The C library reads the system's zone once, so a machine moved to another zone (its
    // /etc/localtime changed under a running app) would stay in the old one: the zone is looked
    // up each time instead. TZ, when set, names the zone, which the C library reads again on
    // tzset(); so does the C library's zone when there is no database to read.
    if (std::getenv("TZ") == nullptr) {  // NOLINT(concurrency-mt-unsafe): nothing here sets it
        if (const auto moment = in_system_zone(instant)) {
            return *moment;
        }
    }
    tzset();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(instant));
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        // Only a time beyond what the C library can represent gets here; UTC is the best left.
        const auto day = std::chrono::floor<std::chrono::days>(instant);
        return {.date = std::chrono::year_month_day{day},
                .minute_of_day = static_cast<int>(
                    std::chrono::duration_cast<std::chrono::minutes>(instant - day).count())};
    }
    return {
        .date =
            std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                        std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                        std::chrono::day{static_cast<unsigned>(local.tm_mday)}},
        .minute_of_day = local.tm_hour * 60 + local.tm_min};
}

std::string date_text(std::chrono::year_month_day date) {
    return four_digits(static_cast<int>(date.year())) + "-" +
           two_digits(static_cast<unsigned>(date.month())) + "-" +
           two_digits(static_cast<unsigned>(date.day()));
}

std::string rfc3339_utc(std::chrono::sys_time<std::chrono::nanoseconds> instant) {
    const auto day = std::chrono::floor<std::chrono::days>(instant);
    const std::chrono::hh_mm_ss time{instant - day};
    return date_text(std::chrono::year_month_day{day}) + "T" +
           two_digits(static_cast<unsigned>(time.hours().count())) + ":" +
           two_digits(static_cast<unsigned>(time.minutes().count())) + ":" +
           two_digits(static_cast<unsigned>(time.seconds().count())) +
           fraction(time.subseconds().count()) + "+00:00";
}

}  // namespace quillnest
