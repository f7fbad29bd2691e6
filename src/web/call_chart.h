// The calls of a run counted by hour of the day and by day, node by node, and the
// page's chart of them. The counts have a fixed size, whatever the size of the
// logs: a page of millions of rows keeps no more than these.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>

#include "bulletins/log_scanner.h"
#include "config/settings.h"

namespace korvalt {

inline constexpr std::size_t kWebNodes = std::tuple_size_v<decltype(Settings::Nodes)>;
inline constexpr std::size_t kHours = 24;
// A day is its month and day, as every period of a run takes it (the year is not
// compared): 12 months of 31 days.
inline constexpr std::size_t kDaysInMonth = 31;
inline constexpr std::size_t kDayBins = 12 * kDaysInMonth;

struct CallCounts {
  std::array<std::array<std::uint32_t, kHours>, kWebNodes> ByHour{};
  std::array<std::array<std::uint32_t, kDayBins>, kWebNodes> ByDay{};
  // The days that have calls, in the order the logs first show them.
  std::array<std::uint16_t, kDayBins> DayOrder{};
  std::uint16_t Days = 0;
};

// The hour of a log-on time "HH:MM" (00 to 23), or -1.
int HourOf(std::string_view time);
// The month (1 to 12) and day (1 to 31) of a day's bin.
constexpr int MonthOfBin(std::size_t bin) { return static_cast<int>(bin / kDaysInMonth) + 1; }
constexpr int DayOfBin(std::size_t bin) { return static_cast<int>(bin % kDaysInMonth) + 1; }

// Counts call for node nodeIndex (0-based) in its hour and its day; a time or date
// that names none is in no hour or day.
void CountCall(CallCounts& counts, std::size_t nodeIndex, const CallRecord& call);

// "14 March".
std::string DayName(std::size_t bin);

// An inline SVG bar chart of the calls of the first nodeCount nodes, each hour's
// (byDay false) or each day's in DayOrder (byDay true) stacked by node, with a
// <title> and a <desc> that give every number in words. textColour and
// lineColour are CSS colours.
std::string CallChart(const CallCounts& counts, std::size_t nodeCount, bool byDay, const std::string& textColour,
                      const std::string& lineColour);

}  // namespace korvalt
