/*
 * Checks that the report date is the day before a given date, across month ends, year ends and
 * leap days, and that a report period holds both that day and the current one.
 */
#include "bulletins/report_date.h"

#include <gtest/gtest.h>

namespace korvalt {
namespace {

struct DateCase {
  CalendarDate Today;
  ReportDate Expected;
};

TEST(ReportDate, IsTheDayBefore) {
  // Today is given as year, month, day but Expected as day, month, year. The 1 March rows cover
  // the leap rule: 2024 and 2000 go back to 29 February, 1900 to the 28th, as a century is a leap
  // year only when 400 divides it.
  const DateCase cases[] = {
      {{2026, 10, 10}, {9, 10, 2026}}, {{2026, 1, 1}, {31, 12, 2025}}, {{2026, 2, 1}, {31, 1, 2026}},
      {{2026, 3, 1}, {28, 2, 2026}},   {{2024, 3, 1}, {29, 2, 2024}},  {{2000, 3, 1}, {29, 2, 2000}},
      {{1900, 3, 1}, {28, 2, 1900}},   {{2026, 4, 1}, {31, 3, 2026}},  {{2026, 5, 1}, {30, 4, 2026}},
      {{2026, 6, 1}, {31, 5, 2026}},   {{2026, 7, 1}, {30, 6, 2026}},  {{2026, 8, 1}, {31, 7, 2026}},
      {{2026, 9, 1}, {31, 8, 2026}},   {{2026, 10, 1}, {30, 9, 2026}}, {{2026, 11, 1}, {31, 10, 2026}},
      {{2026, 12, 1}, {30, 11, 2026}}, {{2024, 2, 29}, {28, 2, 2024}}, {{2026, 12, 31}, {30, 12, 2026}},
  };
  for (const DateCase& c : cases) {
    ReportDate got = ComputeReportDate(c.Today);
    SCOPED_TRACE(std::to_string(c.Today.Day) + "." + std::to_string(c.Today.Month) + "." +
                 std::to_string(c.Today.Year));
    EXPECT_EQ(c.Expected.Day, got.Day);
    EXPECT_EQ(c.Expected.Month, got.Month);
    EXPECT_EQ(c.Expected.Year, got.Year);
  }
}

TEST(ReportDate, PeriodKeepsTodaysMonthAndDay) {
  // On 1 April the two days lie in different months, so a mix-up of them shows.
  ReportPeriod period = MakeReportPeriod(RunMode::Today, CalendarDate{2026, 4, 1});
  EXPECT_EQ(RunMode::Today, period.Mode);
  EXPECT_EQ(4, period.TodayMonth);
  EXPECT_EQ(1, period.TodayDay);
  EXPECT_EQ(31, period.Reference.Day);
  EXPECT_EQ(3, period.Reference.Month);
}

}  // namespace
}  // namespace korvalt
