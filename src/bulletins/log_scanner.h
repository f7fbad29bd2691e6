// The activity log scanner: one pass over a node's log, one line at a time, nothing
// kept but the call being read, the node's counters and three flags. Every rule of
// the log format (separator, date line, login line, event tests) is in
// log_scanner.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "bulletins/report_date.h"
#include "text/short_string.h"

namespace korvalt {

class MarkedLineReader;
class SubstringSet;

// The date of a date line (the line after a separator).
struct LogDate {
  std::int16_t Month = 0;
  std::int16_t Day = 0;
  std::int16_t Year = 0;
  friend bool operator==(const LogDate&, const LogDate&) = default;
};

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
  LogDate Date;  // of its login line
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

// Where the dates of the date lines go as the scanner passes them: each that
// differs from the last one shown (most calls share their day).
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

// Where else the completed calls go, each after its bulletin row: the web page.
class CallWriter {
 public:
  virtual ~CallWriter() = default;
  virtual void WriteCall(const CallRecord& call) = 0;
};

// What a line inside a call stands for: the first event test it matches.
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

// A date as ShowDateProgress was last given it, if it was.
struct ShownDate {
  bool Shown = false;
  LogDate Date;
};

// The flags start false and survive BeginNode, so a call left open at the end of
// one log is still open in the next node's log; so does the date last shown.
struct LogScanner {
  ReportPeriod Period;
  CallRecord Call;
  NodeTotals Totals;
  bool ExpectDateLine = false;
  bool InCall = false;
  bool CallComplete = false;
  ShownDate LastDate;
  // Set by a scan of a part of a log that starts as if no call were open: the
  // call's counts and new-user mark may then go on from a call open before the
  // part. Clearing the call's counts (its row written, a schedule event) clears it.
  bool CountsFromBefore = false;
};

// What a line of a call does besides adding to its event's counters.
enum class CallEffect : std::uint8_t {
  CountsOnly,
  StartsScheduleEvent,  // the call becomes the event's, its counts cleared
  MarksNewUser,
  SignsOff,  // the call ends with the rule's log-off code
};

// One event test of the log format: a line of a call that holds every one of its
// markers gets its event, adds one to each of its counters and has its effect.
// The tests are tried in the order of EventRules(); the first that matches decides.
// The markers are what the reader looks for in each line (with the separator).
struct EventRule {
  static constexpr std::size_t kMostMarkers = 3;
  LineEvent Event;
  std::array<const char*, kMostMarkers> Markers;  // all of them; null after the last
  CallEffect Effect;
  void (*Count)(LogScanner& scanner);  // adds one to the event's counters
  std::string_view LogoffCode = {};    // of a sign-off
};

// Every event test, in its order: the one place where a log event is defined.
std::span<const EventRule> EventRules();

// What the log tests find in one line on its own, whatever the scanner's state:
// whether it is a separator, and its event.
struct LineMarks {
  bool Separator = false;
  LineEvent Event = LineEvent::None;
  friend bool operator==(const LineMarks&, const LineMarks&) = default;
};

void BeginNode(LogScanner& scanner);
// Whether a call on date belongs in the bulletin of period.
bool InPeriod(const ReportPeriod& period, const LogDate& date);
// Shows date when it differs from the last date shown, which it becomes.
void ShowDate(ShownDate& last, const LogDate& date, DateProgress& progress);
// a + b at the counter's width: every count of a call and of a node wraps.
template <typename Counter>
constexpr Counter WrappingSum(Counter a, Counter b) {
  return static_cast<Counter>(a + b);
}
// The counters of both, each wrapping at its width.
NodeTotals operator+(const NodeTotals& a, const NodeTotals& b);
LineMarks MarkLine(std::string_view line);
// Whether a line holds the separator (MarkLine's Separator), found straight.
bool HoldsSeparator(std::string_view line);
// The texts the event tests look for (the separator's among them), for a
// MarkedLineReader to find in each line.
const SubstringSet& LogMarkers();
// One log line, at most kLogLineLength characters (a reader cuts longer ones).
void ScanLine(LogScanner& scanner, std::string_view line, ScanListener& listener);

// Log lines longer than this are seen cut to it.
inline constexpr std::size_t kLogLineLength = 100;

// Every line that reader (made with LogMarkers()) reads from here to the end of the
// log, with the same effect as ScanLine for each. The reader passes over the lines
// without a marker, which change nothing unless they are read as date lines: those
// the scanner asks it for. A read error is raised after the lines before it, with
// Call and Totals whole.
void ScanLog(LogScanner& scanner, MarkedLineReader& reader, ScanListener& listener);

}  // namespace korvalt
