// What a bulletin run reports: the run mode taken from the first command-line
// word, the reference date (the day before the system date) and today's month and
// day for the "/TODAY" test.
#pragma once

#include <cstdint>

#include "host/clock.h"

namespace korvalt {

enum class RunMode : std::uint8_t { Yesterday, Today, All, OtherWord };

struct ReportDate {
  std::uint16_t Day = 0;
  std::uint16_t Month = 0;
  std::uint16_t Year = 0;  // four digits
};

// The period a bulletin run reports, fixed for the whole run.
struct ReportPeriod {
  RunMode Mode = RunMode::Yesterday;
  ReportDate Reference;
  std::uint16_t TodayMonth = 0;
  std::uint16_t TodayDay = 0;
};

// The day before today, by the Gregorian calendar; 1 March gives
// 29 February in a leap year.
ReportDate ComputeReportDate(const CalendarDate& today);
ReportPeriod MakeReportPeriod(RunMode mode, const CalendarDate& today);

}  // namespace korvalt
