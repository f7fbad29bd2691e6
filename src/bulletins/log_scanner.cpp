#include "bulletins/log_scanner.h"

#include <array>
#include <cstring>
#include <type_traits>

#include "scan/marked_line_reader.h"
#include "scan/substring_set.h"
#include "text/strings.h"

namespace korvalt {

namespace {

// The date-line rule: the line after a separator is read as a date line.
constexpr bool NextIsDateLine(const LineMarks& marks) { return marks.Separator; }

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

// ---- The texts the event tests look for ----------------------------------------

enum Marker : std::uint8_t {
  ScheduleEvent,
  NewUserLine,
  Tomcat,
  LowerUpload,
  LowerSuccessful,
  UpperUnsuccessful,
  LowerDownload,
  PagedSysop,
  DoorNumber,
  LowerDownloaded,
  UpperUploaded,
  MessageLeft,
  SignedOffNormally,
  DroppingCarrier,
  ExceededTime,
  NoActivity,
  Separator,  // 20 "-" in a row
  MarkerCount
};

constexpr std::array<std::string_view, MarkerCount> kMarkerTexts = {
    "Schedule Event", "New user", "Tomcat",      "upload",           "successful",
    "UNSUCCESSFUL",   "download", "Paged sysop", "DOOR #",           "downloaded",
    "UPLOADED",       "line message left",       "Signed off NORMALLY", "DROPPING CARRIER",
    "EXCEEDED their Time",       "for NO ACTIVITY.",   "--------------------"};

using MarkerMask = std::uint32_t;

constexpr MarkerMask Bit(Marker marker) { return MarkerMask{1} << marker; }

const SubstringSet kMarkers(kMarkerTexts);

// ---- Small text operations with 1-based positions --------------------------------

// Where text first occurs in line, or npos. The texts looked for in a login line
// begin or end with a blank, which stands everywhere in a line, so the search runs
// on their last other character.
std::size_t Find(std::string_view line, std::string_view text) {
  std::size_t key = text.find_last_not_of(' ');
  for (std::size_t from = key; from < line.size();) {
    const void* hit = std::memchr(line.data() + from, text[key], line.size() - from);
    if (hit == nullptr) break;
    std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - line.data()) - key;
    if (line.substr(at).starts_with(text)) return at;
    from = at + key + 1;
  }
  return std::string_view::npos;
}

// Where text first occurs in line, 1-based; 0 when it does not.
std::size_t Position(std::string_view text, std::string_view line) {
  std::size_t found = Find(line, text);
  return found == std::string_view::npos ? 0 : found + 1;
}

// count characters from the 1-based position start; less when the line is shorter.
std::string_view Copy(std::string_view line, std::size_t start, std::ptrdiff_t count) {
  if (count <= 0 || start < 1 || start > line.size()) return {};
  return line.substr(start - 1, static_cast<std::size_t>(count));
}

template <typename Counter>
void Increment(Counter& counter) {
  counter = static_cast<Counter>(counter + 1);
}

// ---- The log format ---------------------------------------------------------------

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// DatePart for a part that is not two digits.
[[gnu::noinline]] std::int16_t OtherDatePart(std::string_view part) {
  std::size_t i = 0;
  while (i < part.size() && part[i] == ' ') ++i;
  bool negative = i < part.size() && part[i] == '-';
  if (i < part.size() && (part[i] == '-' || part[i] == '+')) ++i;
  if (i == part.size()) return 0;
  int value = 0;
  for (; i < part.size(); ++i) {
    if (!IsDigit(part[i])) return 0;
    value = value * 10 + (part[i] - '0');
  }
  return static_cast<std::int16_t>(negative ? -value : value);
}

// A two-character part of the date: leading blanks, an optional sign, digits; 0
// when it is anything else.
[[gnu::always_inline]] inline std::int16_t DatePart(std::string_view part) {
  if (part.size() == 2 && IsDigit(part[0]) && IsDigit(part[1])) {  // as nearly every date has it
    return static_cast<std::int16_t>((part[0] - '0') * 10 + (part[1] - '0'));
  }
  return OtherDatePart(part);
}

// The last 8 characters read mm-dd-yy; characters 3 and 6 are not looked at.
LogDate ParseLogDate(std::string_view line) {
  std::string_view tail = RightPart(8, line);
  return LogDate{DatePart(Copy(tail, 1, 2)), DatePart(Copy(tail, 4, 2)), DatePart(Copy(tail, 7, 2))};
}

bool InPeriod(const ReportPeriod& period, const LogDate& date) {
  switch (period.Mode) {
    case RunMode::Today:
      return date.Month == period.TodayMonth && date.Day >= period.TodayDay;
    case RunMode::All:
      return true;
    case RunMode::Yesterday:
    case RunMode::OtherWord:
      break;
  }
  return date.Month == period.Reference.Month && date.Day == period.Reference.Day;
}

void ResetCall(CallRecord& call) {
  call.Uploads = 0;
  call.Downloads = 0;
  call.Messages = 0;
  call.Doors = 0;
  call.NewUserMark = ' ';
  call.Speed.Assign("    ");
  call.UserFrom.Assign("");
}

// "hh:mm NAME [n] - PLACE at SPEED ... mm-dd-yy", or "... locally on ..." for a
// log-on at the board itself: the login line opens the call; its counts and
// new-user mark are left as they are.
void ParseLoginLine(LogScanner& scanner, std::string_view line, const LogDate& date) {
  CallRecord& call = scanner.Call;
  call.Date = date;
  Increment(scanner.Totals.Logins);
  call.TimeOn = Copy(line, 1, 5);
  call.UserName = Copy(line, 7, static_cast<std::ptrdiff_t>(Position(" [", line)) - 7);
  std::size_t dash = Position(" - ", line);
  std::size_t placeEnd = 0;
  if (Find(line, "locally") != std::string_view::npos) {
    placeEnd = Position(" on ", line);
    call.Speed.Assign("LOCA");
  } else {
    placeEnd = Position(" at ", line);
    call.Speed = RightPart(25, line).substr(0, 4);
  }
  call.UserFrom = Copy(line, dash + 2, static_cast<std::ptrdiff_t>(placeEnd) - static_cast<std::ptrdiff_t>(dash) - 2);
  scanner.InCall = true;
}

// A sign-off line: its first 5 characters are the time the call ends.
void SignOff(LogScanner& scanner, std::string_view line, std::string_view code) {
  scanner.Call.TimeOff = Copy(line, 1, 5);
  scanner.Call.LogoffCode = code;
  scanner.CallComplete = true;
  scanner.InCall = false;
}

LineEvent TomcatResult(MarkerMask found, LineEvent ok, LineEvent bad) {
  if (found & Bit(LowerSuccessful)) return ok;
  if (found & Bit(UpperUnsuccessful)) return bad;
  return LineEvent::None;
}

// The event tests, in their fixed order: the first that matches decides. found
// holds the markers of the line.
LineEvent EventOf(MarkerMask found) {
  auto has = [found](Marker marker) { return (found & Bit(marker)) != 0; };
  if (found == 0) return LineEvent::None;
  if (has(ScheduleEvent)) return LineEvent::ScheduleEvent;
  if (has(NewUserLine)) return LineEvent::NewUser;
  if (has(Tomcat) && has(LowerUpload)) return TomcatResult(found, LineEvent::TomcatUploadOk, LineEvent::TomcatUploadBad);
  if (has(Tomcat) && has(LowerDownload)) {
    return TomcatResult(found, LineEvent::TomcatDownloadOk, LineEvent::TomcatDownloadBad);
  }
  if (has(PagedSysop)) return LineEvent::SysopPaged;
  if (has(DoorNumber)) return LineEvent::Door;
  if (has(LowerDownloaded)) return LineEvent::Download;
  if (has(UpperUploaded)) return LineEvent::Upload;
  if (has(MessageLeft)) return LineEvent::Message;
  if (has(SignedOffNormally)) return LineEvent::SignedOffNormally;
  if (has(DroppingCarrier)) return LineEvent::DroppedCarrier;
  if (has(ExceededTime)) return LineEvent::ExceededTime;
  if (has(NoActivity)) return LineEvent::NoActivity;
  return LineEvent::None;
}

// EventOf by table, as it is asked for most lines of a log: by the first eight
// markers when one of the tests they take part in matches (the first five tests,
// whose "no later test" holds even when they give no event), else by the last eight.
struct EventTables {
  static constexpr std::uint8_t kUndecided = 0xff;
  std::array<std::uint8_t, 256> First{};
  std::array<LineEvent, 256> Last{};
};
static_assert(PagedSysop == 7 && DoorNumber == 8 && NoActivity == 15, "the two halves of the markers");

EventTables MakeEventTables() {
  EventTables tables;
  for (MarkerMask half = 0; half < 256; ++half) {
    bool decided = EventOf(half | Bit(DoorNumber)) != LineEvent::Door;
    tables.First[half] = decided ? static_cast<std::uint8_t>(EventOf(half)) : EventTables::kUndecided;
    tables.Last[half] = EventOf(half << 8);
  }
  return tables;
}

const EventTables kEventTables = MakeEventTables();

// Adds the counted lines to the call and the node's counters, which wrap as if
// each had been added on its own.
void AddCounted(LogScanner& scanner) {
  EventCounts& counted = scanner.Counted;
  auto add = [&counted](auto& counter, LineEvent event) {
    counter = static_cast<std::remove_reference_t<decltype(counter)>>(counter + counted[static_cast<std::size_t>(event)]);
  };
  CallRecord& call = scanner.Call;
  NodeTotals& totals = scanner.Totals;
  add(totals.TomcatUploadOk, LineEvent::TomcatUploadOk);
  add(totals.TomcatUploadBad, LineEvent::TomcatUploadBad);
  add(totals.TomcatDownloadOk, LineEvent::TomcatDownloadOk);
  add(totals.TomcatDownloadBad, LineEvent::TomcatDownloadBad);
  add(totals.SysopPages, LineEvent::SysopPaged);
  add(call.Doors, LineEvent::Door);
  add(totals.Doors, LineEvent::Door);
  add(call.Downloads, LineEvent::Download);
  add(totals.Downloads, LineEvent::Download);
  add(call.Uploads, LineEvent::Upload);
  add(totals.Uploads, LineEvent::Upload);
  add(call.Messages, LineEvent::Message);
  add(totals.Messages, LineEvent::Message);
  counted = {};
}

// What a line of a call does: most events only count (see LogScanner::Counted);
// the few that do more take a branch of their own.
void ApplyEvent(LogScanner& scanner, const LineMarks& marks, std::string_view line) {
  ++scanner.Counted[static_cast<std::size_t>(marks.Event)];
  if (OnlyCounts(marks.Event)) return;
  switch (marks.Event) {
    case LineEvent::ScheduleEvent:
      AddCounted(scanner);
      scanner.Call.UserName.Assign("Event");
      ResetCall(scanner.Call);
      break;
    case LineEvent::NewUser:
      scanner.Call.NewUserMark = '*';
      break;
    case LineEvent::SignedOffNormally:
    case LineEvent::DroppedCarrier:
    case LineEvent::ExceededTime:
    case LineEvent::NoActivity: {
      static constexpr std::array<std::string_view, 4> kLogoffCodes = {"Norm", "DROP", "Exed", "Auto"};
      AddCounted(scanner);
      auto code = static_cast<std::size_t>(marks.Event) - static_cast<std::size_t>(LineEvent::SignedOffNormally);
      SignOff(scanner, line, kLogoffCodes[code]);
      break;
    }
    default:
      break;
  }
}

// The marks of a line in which the markers were found (bit k: text k).
LineMarks MarksOf(std::uint32_t markers) {
  std::uint8_t first = kEventTables.First[markers & 0xffu];
  LineEvent event = first != EventTables::kUndecided ? static_cast<LineEvent>(first)
                                                      : kEventTables.Last[markers >> 8 & 0xffu];
  return LineMarks{(markers & Bit(Separator)) != 0, event};
}

}  // namespace

void BeginNode(LogScanner& scanner) {
  scanner.Counted = {};
  ResetCall(scanner.Call);
  scanner.Totals = NodeTotals{};
}

LineMarks MarkLine(std::string_view line) { return MarksOf(kMarkers.Find(line)); }

const SubstringSet& LogMarkers() { return kMarkers; }

namespace {

// The line after a separator: its date is shown, and if it passes it opens a call
// (the rest of it is read only then).
void TakeDateLine(LogScanner& scanner, std::string_view line, ScanListener& listener) {
  LogDate date = ParseLogDate(line);
  ShownDate& last = scanner.LastDate;
  if (!last.Shown || last.Date != date) {
    last = ShownDate{true, date};
    listener.ShowDateProgress(date.Day, date.Month, date.Year);
  }
  if (InPeriod(scanner.Period, date)) ParseLoginLine(scanner, line, date);
}

// One line and its marks: every step of ScanLine but adding the counted lines.
// Out of line, so that the reader's visitor stays small for the lines that only
// count.
[[gnu::noinline]] void ScanMarkedLine(LogScanner& scanner, std::string_view line, const LineMarks& marks,
                                      ScanListener& listener) {
  if (scanner.ExpectDateLine) TakeDateLine(scanner, line, listener);
  if (scanner.InCall) {
    ApplyEvent(scanner, marks, line);
    if (scanner.CallComplete) {
      listener.WriteCallerRow(scanner.Call);
      scanner.CallComplete = false;
      ResetCall(scanner.Call);
    }
  }
  scanner.ExpectDateLine = NextIsDateLine(marks);
}

// The scanner as the reader's visitor: a line that only counts (most of them) is
// one addition, a line outside a call no more than a test for a separator; it
// asks for the line after a separator, its date line. Final, so that the reader's
// loop has this inlined.
class LogVisitor final : public LineVisitor {
 public:
  LogVisitor(LogScanner& scanner, ScanListener& listener) : scanner_(scanner), listener_(listener) {}
  bool Visit(std::string_view line, std::uint32_t markers) override {
    LineMarks marks = MarksOf(markers);
    if (!scanner_.ExpectDateLine) {
      if (!scanner_.InCall) {  // outside a call, only a separator does anything
        scanner_.ExpectDateLine = NextIsDateLine(marks);
        return scanner_.ExpectDateLine;
      }
      if (!marks.Separator && OnlyCounts(marks.Event)) {
        ++scanner_.Counted[static_cast<std::size_t>(marks.Event)];
        return false;
      }
    }
    ScanMarkedLine(scanner_, line, marks, listener_);
    return scanner_.ExpectDateLine;
  }

 private:
  LogScanner& scanner_;
  ScanListener& listener_;
};

}  // namespace

void ScanLine(LogScanner& scanner, std::string_view line, ScanListener& listener) {
  ScanMarkedLine(scanner, line, MarkLine(line), listener);
  AddCounted(scanner);
}

void ScanLog(LogScanner& scanner, MarkedLineReader& reader, ScanListener& listener) {
  LogVisitor visitor(scanner, listener);
  try {
    reader.VisitLines(kLogLineLength, visitor);
  } catch (...) {
    AddCounted(scanner);
    throw;
  }
  AddCounted(scanner);
}

}  // namespace korvalt
