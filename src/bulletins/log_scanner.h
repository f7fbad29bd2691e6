// The activity log scanner: one pass over a node's log, one line at a time, nothing
// kept but the call being read, the node's counters and three flags. Every rule of
// the log format (separator, date line, login line, event tests) is in
// log_scanner.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bulletins/report_date.h"
#include "scan/text_files.h"
#include "text/short_string.h"

namespace korvalt {

class SubstringSet;

struct CallRecord {
  ShortString<37> UserName;
  char NewUserMark = ' ';
  ShortString<37> UserFrom;
  ShortString<4> Speed = "    ";
  ShortString<8> TimeOn;
  ShortString<8> TimeOff;
  std::int16_t Uploads = 0;
  std::int16_t Downloads = 0;
  std::int16_t Messages = 0;
  std::int16_t Doors = 0;
  ShortString<4> LogoffCode;
};

// The node's counters; the 16-bit ones wrap at 65536, the Tomcat ones at 256.
struct NodeTotals {
  std::uint16_t Logins = 0;
  std::uint16_t Uploads = 0;
  std::uint16_t Downloads = 0;
  std::uint16_t Messages = 0;
  std::uint16_t SysopPages = 0;
  std::uint16_t Doors = 0;
  std::uint8_t TomcatUploadOk = 0;
  std::uint8_t TomcatUploadBad = 0;
  std::uint8_t TomcatDownloadOk = 0;
  std::uint8_t TomcatDownloadBad = 0;
};

// Where the dates of the date lines go as the scanner passes them.
class DateProgress {
 public:
  virtual ~DateProgress() = default;
  virtual void ShowDateProgress(std::int16_t day, std::int16_t month, std::int16_t year) = 0;
};

// Where the scanner's findings go: the progress display and the bulletin writer.
class ScanListener : public DateProgress {
 public:
  virtual void WriteCallerRow(const CallRecord& call) = 0;
};

// What a line inside a call stands for: the first event test it matches. The
// sign-offs come last, in this order.
enum class LineEvent : std::uint8_t {
  None,
  ScheduleEvent,
  NewUser,
  TomcatUploadOk,
  TomcatUploadBad,
  TomcatDownloadOk,
  TomcatDownloadBad,
  SysopPaged,
  Door,
  Download,
  Upload,
  Message,
  SignedOffNormally,
  DroppedCarrier,
  ExceededTime,
  NoActivity,
};
constexpr std::size_t kLineEventCount = static_cast<std::size_t>(LineEvent::NoActivity) + 1;
// A number of lines for each event.
using EventCounts = std::array<std::uint32_t, kLineEventCount>;

// The flags start false and survive BeginNode, so a call left open at the end of
// one log is still open in the next node's log.
struct LogScanner {
  ReportPeriod Period;
  CallRecord Call;
  NodeTotals Totals;
  bool ExpectDateLine = false;
  bool InCall = false;
  bool CallComplete = false;
  // The lines of the call counted by event and not yet added to Call and Totals:
  // counting a line is then one addition, whatever its event. They are added
  // before the call is written or cleared and at the end of every ScanLine and
  // ScanMarkedLines, so Call and Totals are whole whenever anyone looks.
  EventCounts Counted{};
};

// What the log tests find in one line on its own, whatever the scanner's state:
// whether it is a separator, and its event. Pure, so lines can be marked ahead of
// the scanner, on other threads.
struct LineMarks {
  bool Separator = false;
  LineEvent Event = LineEvent::None;
  friend bool operator==(const LineMarks&, const LineMarks&) = default;
};

// The date-line rule: the line after a separator is read as a date line.
constexpr bool NextIsDateLine(const LineMarks& marks) { return marks.Separator; }

// What a line gives when it is read as a date line (the line after a separator):
// its date, and what it gives a call as a login line. Pure, like LineMarks.
struct DateLineFacts {
  std::int16_t Month = 0;
  std::int16_t Day = 0;
  std::int16_t Year = 0;
  ShortString<8> TimeOn;
  ShortString<37> UserName;
  ShortString<37> UserFrom;
  ShortString<4> Speed;
};

void BeginNode(LogScanner& scanner);
LineMarks MarkLine(std::string_view line);
// The texts the event tests look for (the separator's among them), for a
// TextReader to find in each line; and the marks of a line in which LogMarkers
// found markers (bit k: text k), as MarkLine gives them.
const SubstringSet& LogMarkers();
LineMarks MarksOf(std::uint32_t markers);
// Whether a line with this event, inside a call, does no more than add one to its
// event's count: it neither opens nor closes a call, nor changes the call's name
// or mark.
constexpr bool OnlyCounts(LineEvent event) {
  constexpr std::uint32_t kDoMore = 1u << static_cast<unsigned>(LineEvent::ScheduleEvent) |
                                    1u << static_cast<unsigned>(LineEvent::NewUser) |
                                    1u << static_cast<unsigned>(LineEvent::SignedOffNormally) |
                                    1u << static_cast<unsigned>(LineEvent::DroppedCarrier) |
                                    1u << static_cast<unsigned>(LineEvent::ExceededTime) |
                                    1u << static_cast<unsigned>(LineEvent::NoActivity);
  return (kDoMore >> static_cast<unsigned>(event) & 1u) == 0;
}
// The events whose lines only count (OnlyCounts) and whose counts the call or the
// node's counters keep, as a run of LineEvent; a line of any other event that only
// counts changes nothing.
constexpr std::size_t kFirstKeptCount = static_cast<std::size_t>(LineEvent::TomcatUploadOk);
constexpr std::size_t kKeptCounts = static_cast<std::size_t>(LineEvent::Message) + 1 - kFirstKeptCount;
constexpr bool IsKeptCount(LineEvent event) {
  return static_cast<std::size_t>(event) - kFirstKeptCount < kKeptCounts;
}
constexpr bool IsSignOff(LineEvent event) { return event >= LineEvent::SignedOffNormally; }
// A number of lines for each of those events, by event less kFirstKeptCount.
using KeptCounts = std::array<std::uint32_t, kKeptCounts>;
// The time a sign-off line gives the call: its first 5 characters.
ShortString<5> SignOffTime(std::string_view line);
// Fills facts, a fresh record, with what line gives read as a date line.
void ReadDateLine(std::string_view line, DateLineFacts& facts);
// One log line, at most 100 characters (ScanNodeLog cuts longer ones).
void ScanLine(LogScanner& scanner, std::string_view line, ScanListener& listener);

// What the scanner takes of a run of the log's lines, in file order, marked
// beforehand (on any thread: see bulletins/marked_log.h). A line that can change
// the scanner's state is kept on its own, as a step: one that may be a date line
// (the first of the run, and each after a separator), a separator, and one whose
// event does more than count (OnlyCounts). Every other line is only counted by its
// event, into the step after it or, after the last step, into Rest: inside a call
// such a line adds one to its event's count, outside one it does nothing, and it
// never opens or closes a call. A line with no marker at all need not be seen,
// unless it may be a date line. The text itself is not kept.
// Steps are made on one thread and read on another, so they are kept small.
struct MarkedStep {
  KeptCounts CountedBefore{};
  LineMarks Marks;
  ShortString<5> Time;   // SignOffTime, for a sign-off only
  bool HasDate = false;  // the next of Dates is what this line gives read as a date line
};

struct MarkedLines final : LineVisitor {
  std::vector<MarkedStep> Steps;
  std::vector<DateLineFacts> Dates;
  KeptCounts Rest{};
  bool NextMayBeDateLine = true;

  void Clear();
  // The next line, and what LogMarkers found in it; true when the line after it
  // may be a date line, which must then be seen too.
  bool Visit(std::string_view line, std::uint32_t markers) override;

 private:
  // A line kept as a step: out of line, so that Visit stays small for the others.
  [[gnu::noinline]] void AddStep(std::string_view line, const LineMarks& marks, bool mayBeDateLine);
};

// Every line of a run of marked lines, in order, with the same effect as ScanLine
// for each.
void ScanMarkedLines(LogScanner& scanner, const MarkedLines& lines, ScanListener& listener);

}  // namespace korvalt
