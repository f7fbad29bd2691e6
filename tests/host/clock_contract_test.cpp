// What the program relies on from a clock, held against the host's and against
// the fixed one the other layers' tests use: a date and a time of day in their
// ranges, and a millisecond count that never goes back and that a delay moves on
// by at least the delay.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "host/linux/system_clock.h"
#include "support/fixed_clock.h"

namespace korvalt {
namespace {

using ClockMaker = std::function<std::unique_ptr<Clock>()>;

class ClockContract : public ::testing::TestWithParam<ClockMaker> {
 protected:
  std::unique_ptr<Clock> clock_ = GetParam()();
};

TEST_P(ClockContract, TheDateAndTimeOfDayAreInRange) {
  CalendarDate today = clock_->Today();
  EXPECT_GE(today.Year, 1980);
  EXPECT_LE(today.Year, 9999);
  EXPECT_GE(today.Month, 1);
  EXPECT_LE(today.Month, 12);
  EXPECT_GE(today.Day, 1);
  EXPECT_LE(today.Day, 31);
  TimeOfDay now = clock_->Now();
  EXPECT_LT(now.Hours, 24);
  EXPECT_LT(now.Minutes, 60);
  EXPECT_LT(now.Seconds, 60);
  EXPECT_LT(now.Hundredths, 100);
}

TEST_P(ClockContract, MillisecondsNeverGoBackAndADelayMovesThemOn) {
  std::uint64_t before = clock_->Milliseconds();
  EXPECT_GE(clock_->Milliseconds(), before);
  clock_->Delay(0);
  std::uint64_t afterNothing = clock_->Milliseconds();
  EXPECT_GE(afterNothing, before);
  clock_->Delay(25);
  EXPECT_GE(clock_->Milliseconds(), afterNothing + 25);
}

INSTANTIATE_TEST_SUITE_P(
    SystemAndFixed, ClockContract,
    ::testing::Values(ClockMaker([] { return std::make_unique<SystemClock>(); }), ClockMaker([] {
                        return std::make_unique<FixedClock>(CalendarDate{1995, 3, 15}, TimeOfDay{23, 59, 59, 99});
                      })),
    [](const ::testing::TestParamInfo<ClockMaker>& param) {
      return param.index == 0 ? std::string("System") : std::string("Fixed");
    });

}  // namespace
}  // namespace korvalt
