// The daily reminder against a clock the test moves: given once a day at its minute, never on a
// day with an entry, after a sleep past the minute at the first asking after it, and the same
// whatever the order and spacing of the askings.

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <random>

namespace quillnest::testing {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
using std::chrono::sys_days;
using std::chrono::year_month_day;

class Reminder : public ::testing::Test {
  protected:
    void SetUp() override {
        diary.ok("save_habits", {{"habits",
                                  {{"daily_goal", 0},
                                   {"daily_question", true},
                                   {"reminder", true},
                                   {"reminder_time", "20:00"}}}});
    }

    bool due_at(year_month_day day, int hour, int minute) {
        diary.app.clock().set_local(day, hour, minute);
        const Json due = diary.ok("take_due_reminder");
        EXPECT_TRUE(due.is_boolean()) << due;
        return due.is_boolean() && due.get<bool>();
    }

    void write_on(year_month_day day) {
        diary.ok("create_entry",
                 {{"req", {{"title", "t"}, {"content", "c"}, {"date", date_text(day)}}}});
    }

    TestDiary diary;
};

TEST_F(Reminder, IsGivenOnceADayAtItsMinuteAndNotOnADayWithAnEntry) {
    const year_month_day monday = 2027y / 1 / 4;
    EXPECT_FALSE(due_at(monday, 19, 59));
    EXPECT_TRUE(due_at(monday, 20, 0));
    EXPECT_FALSE(due_at(monday, 20, 1));
    EXPECT_FALSE(due_at(monday, 23, 59));
    // A restart of the app does not give it again.
    diary.app.restart();
    EXPECT_FALSE(due_at(monday, 22, 0));
    diary.ok("unlock", {{"password", "pw"}});

    const year_month_day tuesday = 2027y / 1 / 5;
    write_on(tuesday);
    EXPECT_FALSE(due_at(tuesday, 20, 0));
    EXPECT_FALSE(due_at(tuesday, 21, 0));

    // The machine slept from 19:00 to 23:10: given at the first asking after it woke.
    const year_month_day wednesday = 2027y / 1 / 6;
    EXPECT_FALSE(due_at(wednesday, 19, 0));
    EXPECT_TRUE(due_at(wednesday, 23, 10));

    // Slept through the whole evening into the next day: that day's comes at its own minute.
    const year_month_day thursday = 2027y / 1 / 7;
    EXPECT_FALSE(due_at(thursday, 0, 30));
    EXPECT_TRUE(due_at(thursday, 20, 0));

    // Flown east across midnight: the new local day is a day of its own.
    const year_month_day friday = 2027y / 1 / 8;
    EXPECT_TRUE(due_at(friday, 20, 30));
    // An entry written for another day does not count for today.
    write_on(2027y / 1 / 10);
    EXPECT_TRUE(due_at(2027y / 1 / 9, 20, 0));
}

// The real clock's day and minute, read from the zone database each time, agree with the C
// library's for the zone the machine is in now.
TEST(SystemClockLocal, ReadsTheDayAndMinuteOfTheZoneTheMachineIsIn) {
    const SystemClock clock;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const LocalMoment moment = clock.local_now();
        const std::time_t seconds = std::time(nullptr);
        std::tm local{};
        ASSERT_NE(localtime_r(&seconds, &local), nullptr);
        const int minute = local.tm_hour * 60 + local.tm_min;
        if (minute < moment.minute_of_day) {
            continue;  // midnight, or a minute, passed between the two readings
        }
        EXPECT_LE(minute - moment.minute_of_day, 1);
        EXPECT_EQ(moment.date, clock.today());
        return;
    }
    FAIL() << "the minute kept changing between readings";
}

TEST_F(Reminder, IsGivenWhileLockedAndNeverWhenOff) {
    diary.ok("lock");
    EXPECT_TRUE(due_at(2027y / 1 / 4, 20, 0));
    diary.ok("unlock", {{"password", "pw"}});
    diary.ok("save_habits", {{"habits",
                              {{"daily_goal", 0},
                               {"daily_question", true},
                               {"reminder", false},
                               {"reminder_time", "20:00"}}}});
    EXPECT_FALSE(due_at(2027y / 1 / 5, 20, 0));
    // Changing the habits keeps the day it was last given.
    SetUp();
    EXPECT_FALSE(due_at(2027y / 1 / 4, 21, 0));
}

// Seeded random askings over three weeks, some days written on before or after the minute, with
// gaps of any length between askings (sleeps), checked against what the promise says: on each
// day at most one reminder, at the first asking at or after the minute, unless that day had an
// entry by then.
TEST_F(Reminder, RandomAskingsGiveExactlyThePromisedReminders) {
    for (const unsigned seed : {1U, 2U, 3U, 4U, 5U}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        diary.ok("wipe_all_data");
        diary.ok("setup_master_password", {{"password", "pw"}});
        const int minute = std::uniform_int_distribution<int>(0, 1439)(random);
        const auto two = [](int value) {
            return std::string(value < 10 ? "0" : "") + std::to_string(value);
        };
        const std::string time = two(minute / 60) + ":" + two(minute % 60);
        diary.ok("save_habits", {{"habits",
                                  {{"daily_goal", 0},
                                   {"daily_question", true},
                                   {"reminder", true},
                                   {"reminder_time", time}}}});
        std::map<int, bool> written;
        std::map<int, bool> given;
        const sys_days first = sys_days{2027y / 3 / 1};
        int at = 0;  // minutes since the first day's midnight
        while (at < 21 * 1440) {
            at += std::uniform_int_distribution<int>(1, 100)(random) *
                  (std::bernoulli_distribution(0.05)(random) ? 30 : 1);
            const int day = at / 1440;
            const year_month_day date{first + std::chrono::days{day}};
            if (std::bernoulli_distribution(0.01)(random) && !written[day]) {
                write_on(date);
                written[day] = true;
            }
            const bool expected = at % 1440 >= minute && !written[day] && !given[day];
            EXPECT_EQ(due_at(date, at % 1440 / 60, at % 60), expected)
                << "day " << day << " minute " << at % 1440;
            given[day] = given[day] || expected;
        }
    }
}

}  // namespace
}  // namespace quillnest::testing
