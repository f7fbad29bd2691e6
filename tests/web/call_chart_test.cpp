/*
 * Feeds calls from three nodes into CallCounts, then checks the counts and the text of the chart
 * drawn from them. Days are looked up through DayOrder, which holds the day indexes used by ByDay.
 */
#include "web/call_chart.h"

#include <gtest/gtest.h>

namespace korvalt {
namespace {

TEST(CallChart, AnHourIsTwoDigitsFrom00To23BeforeAColon) {
  // The hour needs both digits: 7:05 is refused with or without a leading blank, and 24 is out of
  // range.
  const std::pair<const char*, int> cases[] = {{"00:00", 0}, {"09:59", 9},  {"23:58", 23}, {"24:00", -1},
                                               {"7:05", -1}, {" 7:05", -1}, {"ab:cd", -1}, {"", -1}};
  for (const auto& [time, hour] : cases) EXPECT_EQ(hour, HourOf(time)) << time;
}

// Days are counted by month and day in the order the logs first show them,
// across the nodes; a date that names no day is in none.
TEST(CallChart, DaysComeInTheOrderFirstSeenAndBadDatesCountNowhere) {
  CallCounts counts;
  auto call = [&](std::size_t node, std::int16_t month, std::int16_t day, const char* time) {
    CallRecord record;
    record.TimeOn = time;
    record.Date = {month, day, 95};
    CountCall(counts, node, record);
  };
  call(0, 12, 31, "23:10");
  call(1, 1, 1, "00:05");
  call(0, 12, 31, "23:40");
  call(2, 13, 1, "10:00");
  call(2, 2, 0, "xx:00");
  // This day is already listed, so only node 1's count grows and Days stays 2.
  call(1, 12, 31, "01:00");
  ASSERT_EQ(2u, counts.Days);
  EXPECT_EQ("31 December", DayName(counts.DayOrder[0]));
  EXPECT_EQ("1 January", DayName(counts.DayOrder[1]));
  EXPECT_EQ(2u, counts.ByDay[0][counts.DayOrder[0]]);
  EXPECT_EQ(1u, counts.ByDay[1][counts.DayOrder[0]]);
  EXPECT_EQ(2u, counts.ByHour[0][23]);
  // Month 13 keeps this call out of the days, but its valid time still counts under hour 10; the
  // chart below therefore reports no calls for Node 3.
  EXPECT_EQ(1u, counts.ByHour[2][10]);
  std::string chart = CallChart(counts, 3, true, "#FFFFFF", "#5555FF");
  EXPECT_NE(std::string::npos, chart.find("<desc id=\"days-desc\">Node 1: 31 December 2 calls. Node 2: 31 December 1 "
                                          "call, 1 January 1 call. Node 3: no calls.</desc>"));
  EXPECT_NE(std::string::npos, chart.find(">1 Jan</text>"));
}

}  // namespace
}  // namespace korvalt
