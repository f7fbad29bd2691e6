/*
 * Checks that the clock keeps dates after 2038 whole and turns a failed read, or a time with no
 * calendar date, into an error at CLOCK$. The fixture's clock reads through a replacement function
 * that answers from two variables, which a test sets before it asks. The last test uses the host's
 * own clock.
 */
#include "host/linux/system_clock.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "host/host_error.h"
#include "support/error_of.h"

namespace korvalt {
namespace {

// What the stand-in clock reads: a time, or a failure with an errno value.
timespec readTime{};
int readFailure = 0;

// Keeps the contract of clock_gettime: 0 with the time filled in, or -1 with errno set.
int StandInClock(clockid_t, timespec* now) {
  if (readFailure != 0) {
    errno = readFailure;
    return -1;
  }
  *now = readTime;
  return 0;
}

// Local time is UTC while a test runs.
class SystemClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) oldZone_ = tz;
    setenv("TZ", "UTC0", 1);
    tzset();
    // The variable outlives a test, so a failure set by one would reach the next.
    readFailure = 0;
  }
  void TearDown() override {
    if (oldZone_) {
      setenv("TZ", oldZone_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  SystemClock clock_{StandInClock};
  // Without a value if TZ was not set, so that TearDown removes it again instead of leaving it
  // empty.
  std::optional<std::string> oldZone_;
};

TEST_F(SystemClockTest, DatesAfter2038ComeThroughWhole) {
  readTime = timespec{static_cast<time_t>(INT64_C(2214131696)), 789000000};  // 2040-02-29 12:34:56.789 UTC
  const CalendarDate date = clock_.Today();
  EXPECT_EQ(2040, date.Year);
  EXPECT_EQ(2, date.Month);
  EXPECT_EQ(29, date.Day);
  const TimeOfDay time = clock_.Now();
  EXPECT_EQ(12, time.Hours);
  EXPECT_EQ(34, time.Minutes);
  EXPECT_EQ(56, time.Seconds);
  // 789,000,000 ns are 78.9 hundredths, cut to 78 and not rounded up.
  EXPECT_EQ(78, time.Hundredths);
}

TEST_F(SystemClockTest, AClockThatCannotBeReadIsAnErrorNotADate) {
  readFailure = EINVAL;
  // The plus turns each lambda into a plain function pointer; as lambdas the three would have
  // different types and could not share a list.
  for (auto read : {+[](Clock& c) { c.Today(); }, +[](Clock& c) { c.Now(); }, +[](Clock& c) { c.Milliseconds(); }}) {
    EXPECT_EQ(std::to_string(EINVAL) + " at CLOCK$", ErrorOf([&] { read(clock_); }));
  }
}

TEST_F(SystemClockTest, ATimeWithNoLocalDateIsAnError) {
  readTime = timespec{std::numeric_limits<time_t>::max(), 0};
  EXPECT_EQ(std::to_string(EOVERFLOW) + " at CLOCK$", ErrorOf([&] { clock_.Today(); }));
}

TEST(SystemClock, TheHostClockGivesAPlausibleDate) {
  SystemClock clock;
  const CalendarDate date = clock.Today();
  EXPECT_GE(date.Year, 2024);
  EXPECT_GE(date.Month, 1);
  EXPECT_LE(date.Month, 12);
  const std::uint64_t before = clock.Milliseconds();
  clock.Delay(20);
  EXPECT_GE(clock.Milliseconds() - before, 20u);
}

}  // namespace
}  // namespace korvalt
