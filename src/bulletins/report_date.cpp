#include "bulletins/report_date.h"

#include <array>

namespace korvalt {

namespace {
bool IsLeapYear(std::uint16_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days of the month before each month, January first (its previous month is December).
constexpr std::array<std::uint16_t, 12> kDaysOfPreviousMonth = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};
}  // namespace

ReportDate ComputeReportDate(const CalendarDate& today) {
  ReportDate result{static_cast<std::uint16_t>(today.Day - 1), today.Month, today.Year};
  if (today.Day != 1 || today.Month < 1 || today.Month > 12) return result;
  if (today.Month == 1) {
    return ReportDate{31, 12, static_cast<std::uint16_t>(today.Year - 1)};
  }
  std::uint16_t lastDay = kDaysOfPreviousMonth[today.Month - 1];
  if (today.Month == 3 && IsLeapYear(today.Year)) lastDay = 29;
  return ReportDate{lastDay, static_cast<std::uint16_t>(today.Month - 1), today.Year};
}

ReportPeriod MakeReportPeriod(RunMode mode, const CalendarDate& today) {
  return ReportPeriod{mode, ComputeReportDate(today), today.Month, today.Day};
}

}  // namespace korvalt
