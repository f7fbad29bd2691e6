#include "bulletins/report_date.h"

#include <chrono>

namespace korvalt {

ReportDate ComputeReportDate(const CalendarDate& today) {
  using namespace std::chrono;
  const year_month_day date{year{today.Year}, month{today.Month}, day{today.Day}};
  if (!date.ok()) {
    // No calendar date (the system clock never gives one): the day number less one.
    return ReportDate{static_cast<std::uint16_t>(today.Day - 1), today.Month, today.Year};
  }
  const year_month_day before{sys_days{date} - days{1}};
  return ReportDate{static_cast<std::uint16_t>(unsigned{before.day()}),
                    static_cast<std::uint16_t>(unsigned{before.month()}),
                    static_cast<std::uint16_t>(int{before.year()})};
}

ReportPeriod MakeReportPeriod(RunMode mode, const CalendarDate& today) {
  return ReportPeriod{mode, ComputeReportDate(today), today.Month, today.Day};
}

}  // namespace korvalt
