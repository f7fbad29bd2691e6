#include "bulletins/log_scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>

#include "scan/marked_line_reader.h"
#include "scan/substring_set.h"
#include "text/strings.h"

namespace korvalt {

namespace {

// ---- Small text operations with 1-based positions --------------------------------

// Where text first occurs in line, or npos. The texts looked for in a login line
// begin or end with a blank, which stands everywhere in a line, so the search runs
// on their last other character (string_view::find, which runs on the first,
// costs a busy log a tenth more instructions in all).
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
std::size_t Position(std::string_view line, std::string_view text) {
  std::size_t found = Find(line, text);
  return found == std::string_view::npos ? 0 : found + 1;
}

// count characters from the 1-based position start; less when the line is shorter.
std::string_view Copy(std::string_view line, std::size_t start, std::ptrdiff_t count) {
  if (count <= 0 || start < 1 || start > line.size()) return {};
  return line.substr(start - 1, static_cast<std::size_t>(count));
}

// The characters from the 1-based position start to just before end; none when
// end is not past start.
std::string_view Between(std::string_view line, std::size_t start, std::size_t end) {
  return end > start ? Copy(line, start, static_cast<std::ptrdiff_t>(end - start)) : std::string_view{};
}

template <typename Counter>
void Increment(Counter& counter) {
  counter = WrappingSum(counter, Counter{1});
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
  constexpr std::uint8_t kDateLength = 8;
  std::string_view tail = RightPart(kDateLength, line);
  return LogDate{DatePart(Copy(tail, 1, 2)), DatePart(Copy(tail, 4, 2)), DatePart(Copy(tail, 7, 2))};
}

void ResetCall(LogScanner& scanner) {
  scanner.CountsFromBefore = false;
  CallRecord& call = scanner.Call;
  call.Uploads = 0;
  call.Downloads = 0;
  call.Messages = 0;
  call.Doors = 0;
  call.NewUserMark = ' ';
  call.Speed.Assign("    ");
  call.UserFrom.Assign("");
}

// The fixed places of login and sign-off lines: the time in the first 5
// characters, the name from the 7th; the speed starts 25 characters before the end.
constexpr std::ptrdiff_t kTimeLength = 5;
constexpr std::size_t kNameStart = 7;
constexpr std::uint8_t kSpeedFromEnd = 25;

// "hh:mm NAME [n] - PLACE at SPEED ... mm-dd-yy", or "... locally on ..." for a
// log-on at the board itself: the login line opens the call; its counts and
// new-user mark are left as they are. The place is taken from the blank after
// the dash.
void ParseLoginLine(LogScanner& scanner, std::string_view line, const LogDate& date) {
  CallRecord& call = scanner.Call;
  call.Date = date;
  Increment(scanner.Totals.Logins);
  call.TimeOn = Copy(line, 1, kTimeLength);
  call.UserName = Between(line, kNameStart, Position(line, " ["));
  std::size_t placeStart = Position(line, " - ") + 2;
  std::size_t placeEnd = 0;
  if (Find(line, "locally") != std::string_view::npos) {
    placeEnd = Position(line, " on ");
    call.Speed.Assign("LOCA");
  } else {
    placeEnd = Position(line, " at ");
    call.Speed = RightPart(kSpeedFromEnd, line);
  }
  call.UserFrom = Between(line, placeStart, placeEnd);
  scanner.InCall = true;
}

// A sign-off line: its first characters are the time the call ends.
void SignOff(LogScanner& scanner, std::string_view line, std::string_view code) {
  scanner.Call.TimeOff = Copy(line, 1, kTimeLength);
  scanner.Call.LogoffCode = code;
  scanner.CallComplete = true;
  scanner.InCall = false;
}

void StartScheduleEvent(LogScanner& scanner) {
  scanner.Call.UserName.Assign("Event");
  ResetCall(scanner);
}

// What a line of a call does, by its rule.
void ApplyRule(LogScanner& scanner, const EventRule& rule, std::string_view line) {
  rule.Count(scanner);
  switch (rule.Effect) {
    case CallEffect::CountsOnly:
      break;
    case CallEffect::StartsScheduleEvent:
      StartScheduleEvent(scanner);
      break;
    case CallEffect::MarksNewUser:
      scanner.Call.NewUserMark = '*';
      break;
    case CallEffect::SignsOff:
      SignOff(scanner, line, rule.LogoffCode);
      break;
  }
}

// ---- The event tests ------------------------------------------------------------

// The call's counter or the node's that a rule adds to; each wraps at its width.
std::int16_t& CounterOf(LogScanner& scanner, std::int16_t CallRecord::*counter) { return scanner.Call.*counter; }
template <typename Counter>
Counter& CounterOf(LogScanner& scanner, Counter NodeTotals::*counter) {
  return scanner.Totals.*counter;
}
template <auto... Counters>
void Counts(LogScanner& scanner) {
  (Increment(CounterOf(scanner, Counters)), ...);
}

constexpr EventRule kEventRules[] = {
    {LineEvent::ScheduleEvent, {"Schedule Event"}, CallEffect::StartsScheduleEvent, Counts<>},
    {LineEvent::NewUser, {"New user"}, CallEffect::MarksNewUser, Counts<>},
    {LineEvent::TomcatUploadOk,
     {"Tomcat", "upload", "successful"},
     CallEffect::CountsOnly,
     Counts<&NodeTotals::TomcatUploadOk>},
    {LineEvent::TomcatUploadBad,
     {"Tomcat", "upload", "UNSUCCESSFUL"},
     CallEffect::CountsOnly,
     Counts<&NodeTotals::TomcatUploadBad>},
    {LineEvent::None, {"Tomcat", "upload"}, CallEffect::CountsOnly, Counts<>},  // no result: no later test
    {LineEvent::TomcatDownloadOk,
     {"Tomcat", "download", "successful"},
     CallEffect::CountsOnly,
     Counts<&NodeTotals::TomcatDownloadOk>},
    {LineEvent::TomcatDownloadBad,
     {"Tomcat", "download", "UNSUCCESSFUL"},
     CallEffect::CountsOnly,
     Counts<&NodeTotals::TomcatDownloadBad>},
    {LineEvent::None, {"Tomcat", "download"}, CallEffect::CountsOnly, Counts<>},
    {LineEvent::SysopPaged, {"Paged sysop"}, CallEffect::CountsOnly, Counts<&NodeTotals::SysopPages>},
    {LineEvent::Door, {"DOOR #"}, CallEffect::CountsOnly, Counts<&CallRecord::Doors, &NodeTotals::Doors>},
    {LineEvent::Download,
     {"downloaded"},
     CallEffect::CountsOnly,
     Counts<&CallRecord::Downloads, &NodeTotals::Downloads>},
    {LineEvent::Upload, {"UPLOADED"}, CallEffect::CountsOnly, Counts<&CallRecord::Uploads, &NodeTotals::Uploads>},
    {LineEvent::Message,
     {"line message left"},
     CallEffect::CountsOnly,
     Counts<&CallRecord::Messages, &NodeTotals::Messages>},
    {LineEvent::SignedOffNormally, {"Signed off NORMALLY"}, CallEffect::SignsOff, Counts<>, "Norm"},
    {LineEvent::DroppedCarrier, {"DROPPING CARRIER"}, CallEffect::SignsOff, Counts<>, "DROP"},
    {LineEvent::ExceededTime, {"EXCEEDED their Time"}, CallEffect::SignsOff, Counts<>, "Exed"},
    {LineEvent::NoActivity, {"for NO ACTIVITY."}, CallEffect::SignsOff, Counts<>, "Auto"},
};
// What a line that matches no test is.
constexpr EventRule kNoEvent{LineEvent::None, {}, CallEffect::CountsOnly, Counts<>, {}};

// The separator: 20 "-" in a row.
constexpr std::string_view kSeparatorText = "--------------------";

// The texts the reader looks for: every rule's markers, each once, in the order
// of the rules, then the separator. Bit k of what the reader finds is text k.
struct MarkerTexts {
  static constexpr std::size_t kRoom = std::size(kEventRules) * EventRule::kMostMarkers + 1;
  std::array<std::string_view, kRoom> Texts{};
  std::size_t Count = 0;

  constexpr std::size_t IndexOf(std::string_view text) const {
    return static_cast<std::size_t>(std::find(Texts.begin(), Texts.begin() + Count, text) - Texts.begin());
  }
  constexpr void Add(std::string_view text) {
    if (IndexOf(text) == Count) Texts[Count++] = text;
  }
};
constexpr MarkerTexts kMarkerTexts = [] {
  MarkerTexts markers;
  for (const EventRule& rule : kEventRules) {
    for (const char* text : rule.Markers) {
      if (text != nullptr) markers.Add(text);
    }
  }
  markers.Add(kSeparatorText);
  return markers;
}();
static_assert(kMarkerTexts.Count <= SubstringSet::kMostTexts, "the reader looks for at most kMostTexts texts");

using MarkerMask = std::uint32_t;
constexpr MarkerMask kSeparator = MarkerMask{1} << kMarkerTexts.IndexOf(kSeparatorText);

const SubstringSet kMarkers(std::span(kMarkerTexts.Texts.data(), kMarkerTexts.Count));

// The rules that a line's markers leave open, by table: for each 8 of the texts
// (the last chunk also holds the separator, the last one), each set of them found
// gives the rules that miss none of its texts (bit r: rule r), and the bit after
// them, no event, unless the separator is among them: then none. A line gets
// the first rule that every chunk leaves open, no event, or kSeparated when it
// holds a separator (the date-line rule comes first; RuleOf finds its event).
using RuleMask = std::uint32_t;
constexpr std::size_t kRuleCount = std::size(kEventRules);
constexpr std::size_t kSeparated = kRuleCount + 1;
static_assert(kSeparated < 32, "the rules, no event and a separator line are bits of a RuleMask");
constexpr std::size_t kSeparatorIndex = kMarkerTexts.IndexOf(kSeparatorText);
static_assert(kSeparatorIndex + 1 == kMarkerTexts.Count, "the separator is the last text");
constexpr std::size_t kChunkBits = 8;
constexpr std::size_t kChunks = (kSeparatorIndex + kChunkBits - 1) / kChunkBits;  // as the rules' texts need
constexpr std::size_t kLastChunkBits = kMarkerTexts.Count - (kChunks - 1) * kChunkBits;
constexpr std::size_t ChunkBits(std::size_t chunk) { return chunk + 1 < kChunks ? kChunkBits : kLastChunkBits; }
constexpr MarkerMask ChunkOf(MarkerMask found, std::size_t chunk) {
  return found >> (chunk * kChunkBits) & ((MarkerMask{1} << ChunkBits(chunk)) - 1);
}
using RulesLeft = std::array<std::array<RuleMask, std::size_t{1} << std::max(kChunkBits, kLastChunkBits)>, kChunks>;
constexpr RulesLeft kRulesLeft = [] {
  std::array<RuleMask, SubstringSet::kMostTexts> rulesWith{};
  for (std::size_t r = 0; r < kRuleCount; ++r) {
    for (const char* text : kEventRules[r].Markers) {
      if (text != nullptr) rulesWith[kMarkerTexts.IndexOf(text)] |= RuleMask{1} << r;
    }
  }
  RulesLeft table{};
  for (std::size_t chunk = 0; chunk < kChunks; ++chunk) {
    for (MarkerMask found = 0; found < MarkerMask{1} << ChunkBits(chunk); ++found) {
      RuleMask left = (RuleMask{1} << kSeparated) - 1;
      for (std::size_t bit = 0; bit < ChunkBits(chunk); ++bit) {
        std::size_t text = chunk * kChunkBits + bit;
        bool inLine = (found >> bit & 1u) != 0;
        if (text == kSeparatorIndex) {
          if (inLine) left = 0;
        } else if (!inLine) {
          left &= ~rulesWith[text];
        }
      }
      table[chunk][found] = left;
    }
  }
  return table;
}();

// The index of the first rule whose markers all stand in the line (found: its
// markers), kRuleCount when there is none, kSeparated when it holds a separator
// (whose chunk leaves nothing but that bit, which is always added).
std::size_t RuleIndexOf(MarkerMask found) {
  RuleMask left = ~RuleMask{0};
  for (std::size_t chunk = 0; chunk < kChunks; ++chunk) left &= kRulesLeft[chunk][ChunkOf(found, chunk)];
  return static_cast<std::size_t>(std::countr_zero(left | RuleMask{1} << kSeparated));
}

// The date-line rule: the line after a separator is read as a date line.
constexpr bool NextIsDateLine(MarkerMask found) { return (found & kSeparator) != 0; }

// The first rule whose markers all stand in the line, a separator or not.
const EventRule& RuleOf(MarkerMask found) {
  std::size_t first = RuleIndexOf(found & ~kSeparator);
  return first < kRuleCount ? kEventRules[first] : kNoEvent;
}

// By RuleIndexOf, the counting of a line of a call when that is all the line
// does, else null: what most lines of a call come to, found with no look at the
// rule itself. A separator line opens a date line, so it has none.
using Counting = void (*)(LogScanner& scanner);
constexpr std::array<Counting, kSeparated + 1> kOnlyCounting = [] {
  std::array<Counting, kSeparated + 1> counting{};
  for (std::size_t r = 0; r < kRuleCount; ++r) {
    if (kEventRules[r].Effect == CallEffect::CountsOnly) counting[r] = kEventRules[r].Count;
  }
  counting[kRuleCount] = kNoEvent.Count;
  return counting;
}();

}  // namespace

void BeginNode(LogScanner& scanner) {
  ResetCall(scanner);
  scanner.Totals = NodeTotals{};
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

void ShowDate(ShownDate& last, const LogDate& date, DateProgress& progress) {
  if (last.Shown && last.Date == date) return;
  last = ShownDate{true, date};
  progress.ShowDateProgress(date.Day, date.Month, date.Year);
}

NodeTotals operator+(const NodeTotals& a, const NodeTotals& b) {
  return NodeTotals{WrappingSum(a.Logins, b.Logins),
                    WrappingSum(a.Uploads, b.Uploads),
                    WrappingSum(a.Downloads, b.Downloads),
                    WrappingSum(a.Messages, b.Messages),
                    WrappingSum(a.SysopPages, b.SysopPages),
                    WrappingSum(a.Doors, b.Doors),
                    WrappingSum(a.TomcatUploadOk, b.TomcatUploadOk),
                    WrappingSum(a.TomcatUploadBad, b.TomcatUploadBad),
                    WrappingSum(a.TomcatDownloadOk, b.TomcatDownloadOk),
                    WrappingSum(a.TomcatDownloadBad, b.TomcatDownloadBad)};
}

LineMarks MarkLine(std::string_view line) {
  MarkerMask found = kMarkers.Find(line);
  return LineMarks{NextIsDateLine(found), RuleOf(found).Event};
}

bool HoldsSeparator(std::string_view line) { return line.find(kSeparatorText) != std::string_view::npos; }

const SubstringSet& LogMarkers() { return kMarkers; }

std::span<const EventRule> EventRules() { return kEventRules; }

namespace {

// The line after a separator: its date is shown, and if it passes it opens a call
// (the rest of it is read only then).
void TakeDateLine(LogScanner& scanner, std::string_view line, ScanListener& listener) {
  LogDate date = ParseLogDate(line);
  ShowDate(scanner.LastDate, date, listener);
  if (InPeriod(scanner.Period, date)) ParseLoginLine(scanner, line, date);
}

// One line and the markers found in it. Out of line, so that the reader's visitor
// stays small for the lines that only count.
[[gnu::noinline]] void ScanMarkedLine(LogScanner& scanner, std::string_view line, MarkerMask found,
                                      ScanListener& listener) {
  if (scanner.ExpectDateLine) TakeDateLine(scanner, line, listener);
  if (scanner.InCall) {
    ApplyRule(scanner, RuleOf(found), line);
    if (scanner.CallComplete) {
      listener.WriteCallerRow(scanner.Call);
      scanner.CallComplete = false;
      ResetCall(scanner);
    }
  }
  scanner.ExpectDateLine = NextIsDateLine(found);
}

// The scanner as the reader's visitor: a line that only counts (most of them) is
// its rule's counting, a line outside a call no more than a test for a separator;
// it asks for the line after a separator, its date line. Final, so that the
// reader's loop has this inlined.
class LogVisitor final : public LineVisitor {
 public:
  LogVisitor(LogScanner& scanner, ScanListener& listener) : scanner_(scanner), listener_(listener) {}
  bool Visit(std::string_view line, std::uint32_t found) override {
    if (!scanner_.ExpectDateLine) {
      if (!scanner_.InCall) {  // outside a call, only a separator does anything
        scanner_.ExpectDateLine = NextIsDateLine(found);
        return scanner_.ExpectDateLine;
      }
      Counting count = kOnlyCounting[RuleIndexOf(found)];
      if (count != nullptr) {
        count(scanner_);
        return false;
      }
    }
    ScanMarkedLine(scanner_, line, found, listener_);
    return scanner_.ExpectDateLine;
  }

 private:
  LogScanner& scanner_;
  ScanListener& listener_;
};

}  // namespace

void ScanLine(LogScanner& scanner, std::string_view line, ScanListener& listener) {
  ScanMarkedLine(scanner, line, kMarkers.Find(line), listener);
}

void ScanLog(LogScanner& scanner, MarkedLineReader& reader, ScanListener& listener) {
  LogVisitor visitor(scanner, listener);
  reader.VisitLines(kLogLineLength, visitor);
}

}  // namespace korvalt
