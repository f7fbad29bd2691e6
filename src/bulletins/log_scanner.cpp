#include "bulletins/log_scanner.h"

#include <array>
#include <cstring>

#include "text/strings.h"

namespace korvalt {

namespace {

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
  MarkerCount
};

constexpr std::array<std::string_view, MarkerCount> kMarkerTexts = {
    "Schedule Event", "New user", "Tomcat",      "upload",           "successful",
    "UNSUCCESSFUL",   "download", "Paged sysop", "DOOR #",           "downloaded",
    "UPLOADED",       "line message left",       "Signed off NORMALLY", "DROPPING CARRIER",
    "EXCEEDED their Time",       "for NO ACTIVITY."};

using MarkerMask = std::uint32_t;

constexpr MarkerMask Bit(Marker marker) { return MarkerMask{1} << marker; }

// Finds every marker of a line in one pass (a Wu-Manber search over two-byte
// blocks): a window as long as the shortest marker slides along the line and jumps
// ahead by how far its last block is from the end of any marker's first kWindow
// characters. Only a block that ends such a prefix leads to comparisons, and then
// only with the markers whose prefix it ends (its group).
class MarkerIndex {
 public:
  static constexpr std::size_t kWindow = 6;  // the shortest marker

  MarkerIndex() {
    entries_.fill(static_cast<std::uint8_t>(kWindow - 1));
    for (std::size_t k = 0; k < MarkerCount; ++k) {
      std::string_view text = kMarkerTexts[k];
      for (std::size_t q = 0; q + 2 < kWindow; ++q) {
        std::uint8_t& entry = entries_[Block(text[q], text[q + 1])];
        auto distance = static_cast<std::uint8_t>(kWindow - 2 - q);
        if (entry < kGroupFlag && distance < entry) entry = distance;
      }
      AddToGroup(Block(text[kWindow - 2], text[kWindow - 1]), Bit(static_cast<Marker>(k)));
    }
  }

  MarkerMask Find(std::string_view line) const {
    MarkerMask found = 0;
    const char* bytes = line.data();
    for (std::size_t end = kWindow - 1; end < line.size();) {
      std::uint8_t entry = entries_[Block(bytes[end - 1], bytes[end])];
      if (entry < kGroupFlag) {
        end += entry;
        continue;
      }
      found |= MarkersAt(line.substr(end + 1 - kWindow), groups_[entry - kGroupFlag]);
      ++end;
    }
    return found;
  }

 private:
  static constexpr std::uint8_t kGroupFlag = 0x80;
  static constexpr std::size_t kEntries = 4096;

  // Two bytes hashed into a table small enough to stay in the first-level cache;
  // blocks that share an entry share the smaller shift and their groups.
  static std::size_t Block(char first, char second) {
    return (static_cast<std::size_t>(static_cast<std::uint8_t>(first)) << 4 ^ static_cast<std::uint8_t>(second)) &
           (kEntries - 1);
  }

  void AddToGroup(std::size_t block, MarkerMask marker) {
    std::uint8_t& entry = entries_[block];
    if (entry < kGroupFlag) {
      entry = static_cast<std::uint8_t>(kGroupFlag + groupCount_);
      ++groupCount_;
    }
    groups_[entry - kGroupFlag] |= marker;
  }

  static MarkerMask MarkersAt(std::string_view rest, MarkerMask candidates) {
    MarkerMask found = 0;
    for (std::size_t k = 0; k < MarkerCount; ++k) {
      MarkerMask bit = Bit(static_cast<Marker>(k));
      if ((candidates & bit) != 0 && rest.starts_with(kMarkerTexts[k])) found |= bit;
    }
    return found;
  }

  std::array<std::uint8_t, kEntries> entries_{};   // a shift below kGroupFlag, else a group
  std::array<MarkerMask, MarkerCount> groups_{};  // markers whose prefix ends in the block
  std::size_t groupCount_ = 0;
};

const MarkerIndex kMarkerIndex;

// ---- Small text operations with 1-based positions --------------------------------

// Where text first occurs in line, 1-based; 0 when it does not.
std::size_t Position(std::string_view text, std::string_view line) {
  std::size_t found = line.find(text);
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

// 20 "-" in a row anywhere. Such a run covers exactly one index that is 19
// modulo 20, so only those bytes are looked at first.
bool IsSeparatorLine(std::string_view line) {
  constexpr std::size_t kRun = 20;
  for (std::size_t probe = kRun - 1; probe < line.size(); probe += kRun) {
    if (line[probe] != '-') continue;
    std::size_t first = probe;
    std::size_t last = probe;
    while (first > 0 && line[first - 1] == '-') --first;
    while (last + 1 < line.size() && line[last + 1] == '-') ++last;
    if (last - first + 1 >= kRun) return true;
  }
  return false;
}

// A two-character part of the date: leading blanks, an optional sign, digits; 0
// when it is anything else.
std::int16_t DatePart(std::string_view part) {
  std::size_t i = 0;
  while (i < part.size() && part[i] == ' ') ++i;
  bool negative = i < part.size() && part[i] == '-';
  if (i < part.size() && (part[i] == '-' || part[i] == '+')) ++i;
  if (i == part.size()) return 0;
  int value = 0;
  for (; i < part.size(); ++i) {
    if (part[i] < '0' || part[i] > '9') return 0;
    value = value * 10 + (part[i] - '0');
  }
  return static_cast<std::int16_t>(negative ? -value : value);
}

struct LogDate {
  std::int16_t Month = 0;
  std::int16_t Day = 0;
  std::int16_t Year = 0;
};

// The last 8 characters read mm-dd-yy; characters 3 and 6 are not looked at.
LogDate ParseLogDate(std::string_view line) {
  std::string tail = RightPart(8, line);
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
// log-on at the board itself. The counts and the new-user mark are left as they are.
void ParseLoginLine(LogScanner& scanner, std::string_view line) {
  CallRecord& call = scanner.Call;
  Increment(scanner.Totals.Logins);
  call.TimeOn = Copy(line, 1, 5);
  call.UserName = Copy(line, 7, static_cast<std::ptrdiff_t>(Position(" [", line)) - 7);
  std::size_t dash = Position(" - ", line);
  std::size_t placeEnd = 0;
  if (line.find("locally") != std::string_view::npos) {
    placeEnd = Position(" on ", line);
    call.Speed.Assign("LOCA");
  } else {
    placeEnd = Position(" at ", line);
    call.Speed = std::string_view(RightPart(25, line)).substr(0, 4);
  }
  call.UserFrom = Copy(line, dash + 2, static_cast<std::ptrdiff_t>(placeEnd) - static_cast<std::ptrdiff_t>(dash) - 2);
  scanner.InCall = true;
}

void SignOff(LogScanner& scanner, std::string_view line, std::string_view code) {
  scanner.Call.TimeOff = Copy(line, 1, 5);
  scanner.Call.LogoffCode = code;
  scanner.CallComplete = true;
  scanner.InCall = false;
}

void CountTomcatResult(MarkerMask found, std::uint8_t& ok, std::uint8_t& bad) {
  if (found & Bit(LowerSuccessful)) {
    Increment(ok);
  } else if (found & Bit(UpperUnsuccessful)) {
    Increment(bad);
  }
}

// The event tests, in their fixed order: the first that matches decides.
void ClassifyEventLine(LogScanner& scanner, std::string_view line) {
  MarkerMask found = kMarkerIndex.Find(line);
  if (found == 0) return;
  auto has = [found](Marker marker) { return (found & Bit(marker)) != 0; };
  CallRecord& call = scanner.Call;
  NodeTotals& totals = scanner.Totals;
  if (has(ScheduleEvent)) {
    call.UserName.Assign("Event");
    ResetCall(call);
  } else if (has(NewUserLine)) {
    call.NewUserMark = '*';
  } else if (has(Tomcat) && has(LowerUpload)) {
    CountTomcatResult(found, totals.TomcatUploadOk, totals.TomcatUploadBad);
  } else if (has(Tomcat) && has(LowerDownload)) {
    CountTomcatResult(found, totals.TomcatDownloadOk, totals.TomcatDownloadBad);
  } else if (has(PagedSysop)) {
    Increment(totals.SysopPages);
  } else if (has(DoorNumber)) {
    Increment(call.Doors);
    Increment(totals.Doors);
  } else if (has(LowerDownloaded)) {
    Increment(call.Downloads);
    Increment(totals.Downloads);
  } else if (has(UpperUploaded)) {
    Increment(call.Uploads);
    Increment(totals.Uploads);
  } else if (has(MessageLeft)) {
    Increment(call.Messages);
    Increment(totals.Messages);
  } else if (has(SignedOffNormally)) {
    SignOff(scanner, line, "Norm");
  } else if (has(DroppingCarrier)) {
    SignOff(scanner, line, "DROP");
  } else if (has(ExceededTime)) {
    SignOff(scanner, line, "Exed");
  } else if (has(NoActivity)) {
    SignOff(scanner, line, "Auto");
  }
}

}  // namespace

void BeginNode(LogScanner& scanner) {
  ResetCall(scanner.Call);
  scanner.Totals = NodeTotals{};
}

void ScanLine(LogScanner& scanner, std::string_view line, ScanListener& listener) {
  if (scanner.ExpectDateLine) {
    LogDate date = ParseLogDate(line);
    listener.ShowDateProgress(date.Day, date.Month, date.Year);
    if (InPeriod(scanner.Period, date)) ParseLoginLine(scanner, line);
    scanner.ExpectDateLine = false;
  }
  if (scanner.InCall) {
    ClassifyEventLine(scanner, line);
    if (scanner.CallComplete) {
      listener.WriteCallerRow(scanner.Call);
      scanner.CallComplete = false;
      ResetCall(scanner.Call);
    }
  }
  if (IsSeparatorLine(line)) scanner.ExpectDateLine = true;
}

}  // namespace korvalt
