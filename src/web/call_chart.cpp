/*
 * Counts calls by hour and by day into arrays of fixed size and draws them as stacked bars in
 * inline SVG. CountCall fills a CallCounts one call at a time; CallChart reads it afterwards and
 * changes nothing in it. The drawing functions reach the counts through Bars, so they need not
 * know whether a bar is an hour or a day. The highest stack is found first, since the scale's
 * label and the height of one call both depend on it.
 */
#include "web/call_chart.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "text/strings.h"
#include "web/web_text.h"

namespace korvalt {

namespace {

// Each node's bars, told apart on black whatever colours the sysop chose.
constexpr std::array<std::string_view, kWebNodes> kNodeColours = {"#55FFFF", "#FFFF55", "#FF55FF"};

// The drawing's frame: the plot within the view box, with room for the labels.
constexpr double kWidth = 480;
constexpr double kHeight = 200;
constexpr double kLeft = 36;
constexpr double kRight = 472;
constexpr double kTop = 24;
constexpr double kBottom = 172;
constexpr std::size_t kLabels = 8;  // at most, along the bottom

// to_chars writes a dot whatever the locale, as SVG needs, and one decimal: 36 becomes "36.0".
std::string Number(double value) {
  std::array<char, 32> text{};
  auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 1);
  return std::string(text.data(), result.ptr);
}

std::string Calls(std::uint32_t count) { return std::to_string(count) + (count == 1 ? " call" : " calls"); }

// The chart's bars, left to right: the hours, or the days with calls.
struct Bars {
  std::size_t Count = 0;
  bool ByDay = false;
  // Not owned: it points to the counts given to CallChart, which outlive the Bars made there.
  const CallCounts* Of = nullptr;

  std::uint32_t Value(std::size_t node, std::size_t bar) const {
    // By day, bar is a place in DayOrder and not a bin. If 14 March was the first day seen,
    // DayOrder[0] is 75 and bar 0 reads ByDay[node][75].
    return ByDay ? Of->ByDay[node][Of->DayOrder[bar]] : Of->ByHour[node][bar];
  }
  std::string Name(std::size_t bar) const {
    return ByDay ? DayName(Of->DayOrder[bar]) : TwoDigits(static_cast<unsigned>(bar)) + ":00";
  }
  // Short: "14 Mar", "06".
  std::string Label(std::size_t bar) const {
    if (!ByDay) return TwoDigits(static_cast<unsigned>(bar));
    std::size_t bin = Of->DayOrder[bar];
    return std::to_string(DayOfBin(bin)) + " " + std::string(MonthName(MonthOfBin(bin)).substr(0, 3));
  }
};

std::string Description(const Bars& bars, std::size_t nodeCount) {
  std::string text;
  for (std::size_t node = 0; node < nodeCount; ++node) {
    std::string calls;
    for (std::size_t bar = 0; bar < bars.Count; ++bar) {
      std::uint32_t value = bars.Value(node, bar);
      // Hours and days without calls are left out of the words, so a node with none at all ends up
      // with calls empty and reads "no calls".
      if (value == 0) continue;
      calls += (calls.empty() ? "" : ", ") + bars.Name(bar) + " " + Calls(value);
    }
    text += "Node " + std::to_string(node + 1) + ": " + (calls.empty() ? "no calls" : calls) + ". ";
  }
  text.pop_back();
  return text;
}

}  // namespace

int HourOf(std::string_view time) {
  // The size is tested first because it guards the reads of the three characters. What follows the
  // colon is not looked at.
  if (time.size() < 3 || time[2] != ':' || time[0] < '0' || time[0] > '2' || time[1] < '0' || time[1] > '9') return -1;
  int hour = (time[0] - '0') * 10 + (time[1] - '0');
  // 24 to 29 pass the digit tests above and are turned away here.
  return hour < static_cast<int>(kHours) ? hour : -1;
}

// nodeIndex must be below kWebNodes, as it indexes the arrays without a test. Hour and day are
// counted independently, so a call can be in one and not in the other.
void CountCall(CallCounts& counts, std::size_t nodeIndex, const CallRecord& call) {
  int hour = HourOf(call.TimeOn.View());
  if (hour >= 0) ++counts.ByHour[nodeIndex][static_cast<std::size_t>(hour)];
  const LogDate& date = call.Date;
  if (date.Month < 1 || date.Month > 12 || date.Day < 1 || date.Day > static_cast<int>(kDaysInMonth)) return;
  // 14 March is bin (3 - 1) * 31 + 14 - 1 = 75. MonthOfBin and DayOfBin undo it: 75 / 31 + 1 = 3
  // and 75 % 31 + 1 = 14.
  auto bin = static_cast<std::size_t>((date.Month - 1) * static_cast<int>(kDaysInMonth) + date.Day - 1);
  bool seen = false;
  // A day is new while no node has a call in its bin, so this has to come before the increment
  // below. It puts a bin into DayOrder once for all nodes together, which keeps Days within the
  // array.
  for (std::size_t node = 0; node < kWebNodes; ++node) seen = seen || counts.ByDay[node][bin] != 0;
  if (!seen) counts.DayOrder[counts.Days++] = static_cast<std::uint16_t>(bin);
  ++counts.ByDay[nodeIndex][bin];
}

std::string DayName(std::size_t bin) {
  return NumberToText(DayOfBin(bin)) + " " + std::string(MonthName(MonthOfBin(bin)));
}

namespace {

// The tallest stack and not the highest single node: 3 and 5 calls of two nodes in one hour give
// 8.
std::uint32_t Highest(const Bars& bars, std::size_t nodeCount) {
  std::uint32_t most = 0;
  for (std::size_t bar = 0; bar < bars.Count; ++bar) {
    std::uint32_t total = 0;
    for (std::size_t node = 0; node < nodeCount; ++node) total += bars.Value(node, bar);
    most = std::max(most, total);
  }
  return most;
}

// The scale's two numbers, each node's colour and name, the bars' labels.
std::string Labels(const Bars& bars, std::size_t nodeCount, std::uint32_t most, double step) {
  std::string svg = "<text x=\"" + Number(kLeft - 4) + "\" y=\"" + Number(kTop + 4) + "\" text-anchor=\"end\">" +
                    std::to_string(most) + "</text>\n";
  svg += "<text x=\"" + Number(kLeft - 4) + "\" y=\"" + Number(kBottom) + "\" text-anchor=\"end\">0</text>\n";
  for (std::size_t node = 0; node < nodeCount; ++node) {
    double x = kLeft + static_cast<double>(node) * 80;
    svg += "<rect x=\"" + Number(x) + "\" y=\"6\" width=\"10\" height=\"10\" fill=\"" +
           std::string(kNodeColours[node]) + "\"/><text x=\"" + Number(x + 14) + "\" y=\"15\">Node " +
           std::to_string(node + 1) + "</text>\n";
  }
  // Rounded up, so that no more than kLabels labels are drawn: 24 hours give (24 + 7) / 8 = 3, a
  // label at every third bar; 9 days give 2 and so five labels.
  const std::size_t labelEvery = std::max<std::size_t>(1, (bars.Count + kLabels - 1) / kLabels);
  for (std::size_t bar = 0; bar < bars.Count; bar += labelEvery) {
    // Half a step more than the bar's left edge is the middle of its slot, where the anchor
    // centres the text.
    svg += "<text x=\"" + Number(kLeft + (static_cast<double>(bar) + 0.5) * step) + "\" y=\"" + Number(kBottom + 14) +
           "\" text-anchor=\"middle\">" + bars.Label(bar) + "</text>\n";
  }
  return svg;
}

// Each bar's nodes stacked from the bottom, each with its number as a tooltip.
std::string StackedBars(const Bars& bars, std::size_t nodeCount, std::uint32_t most, double step) {
  std::string svg;
  // The height of one call. With a highest stack of 8 it is (172 - 24) / 8 = 18.5; the test avoids
  // a division by 0 when no bar has a call.
  const double unit = most == 0 ? 0 : (kBottom - kTop) / most;
  for (std::size_t bar = 0; bar < bars.Count; ++bar) {
    double y = kBottom;
    for (std::size_t node = 0; node < nodeCount; ++node) {
      std::uint32_t value = bars.Value(node, bar);
      if (value == 0) continue;
      double height = value * unit;
      // SVG's y grows downwards and a rectangle starts at its top, so y moves up before the
      // drawing. At 18.5 a call, 3 calls take y from 172 to 116.5, and 5 more of the next node
      // take it to 24, which is kTop.
      y -= height;
      // A tenth of the step stays free on each side of the bar, which leaves 0.8 of it as the
      // width.
      svg += "<rect x=\"" + Number(kLeft + static_cast<double>(bar) * step + step * 0.1) + "\" y=\"" + Number(y) +
             "\" width=\"" + Number(step * 0.8) + "\" height=\"" + Number(height) + "\" fill=\"" +
             std::string(kNodeColours[node]) + "\"><title>Node " + std::to_string(node + 1) + ", " + bars.Name(bar) +
             ": " + Calls(value) + "</title></rect>\n";
    }
  }
  return svg;
}

}  // namespace

// Both colours go into attributes without escaping, so they must hold no quote or markup.
std::string CallChart(const CallCounts& counts, std::size_t nodeCount, bool byDay, const std::string& textColour,
                      const std::string& lineColour) {
  const Bars bars{byDay ? counts.Days : kHours, byDay, &counts};
  // The ids differ because both charts can stand on one page, and aria-describedby has to find the
  // description of its own chart.
  const std::string id = byDay ? "days" : "hours";
  const std::string title = byDay ? "Calls of each day, by node" : "Calls of each hour of the day, by node";
  const std::uint32_t most = Highest(bars, nodeCount);
  // As wide as an hour's bar at most, and for the days as wide as a label at least.
  const double step = (kRight - kLeft) / static_cast<double>(std::max(bars.Count, byDay ? kLabels : kHours));
  // SVG paints in the order of the text: labels, then the axes as one line down the left side and
  // along the bottom, then the bars over them.
  return "<svg role=\"img\" aria-label=\"" + title + "\" aria-describedby=\"" + id + "-desc\" viewBox=\"0 0 " +
         Number(kWidth) + " " + Number(kHeight) + "\">\n<title>" + title + "</title>\n<desc id=\"" + id + "-desc\">" +
         Description(bars, nodeCount) + "</desc>\n<g fill=\"" + textColour + "\" font-size=\"11\">\n" +
         Labels(bars, nodeCount, most, step) + "</g>\n<path d=\"M" + Number(kLeft) + " " + Number(kTop) + "V" +
         Number(kBottom) + "H" + Number(kRight) + "\" fill=\"none\" stroke=\"" + lineColour + "\"/>\n" +
         StackedBars(bars, nodeCount, most, step) + "</svg>\n";
}

}  // namespace korvalt
