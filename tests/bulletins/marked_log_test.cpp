#include "bulletins/marked_log.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "scan_summary.h"
#include "support/piece_input.h"
#include "support/test_threads.h"

namespace korvalt {
namespace {

constexpr std::size_t kPart = 128 * 1024;    // the size of the parts read at once
constexpr std::size_t kRefill = 64 * 1024;   // what a reader asks of the file at a time
constexpr std::size_t kSmallPieces = 7777;   // refills that fall anywhere
constexpr std::size_t kWholeReads = std::numeric_limits<std::size_t>::max();  // as a regular file gives them

// The log handed out in pieces of at most largestPiece; readable in parts or only
// in turn; optionally a read error at the end.
std::unique_ptr<InputFile> PieceFile(std::string bytes, bool inParts, bool failAtEnd = false,
                                     std::size_t largestPiece = kSmallPieces) {
  return std::make_unique<PieceInput>(
      std::move(bytes),
      PieceOptions{.LargestPiece = largestPiece, .InParts = inParts, .ReadFaultAt = failAtEnd ? "LOG" : ""});
}

// What a scan of a node's log gives: the dates shown, the rows written, the totals
// and the flags left for the next node.
struct Outcome final : ScanListener {
  void ShowDateProgress(std::int16_t day, std::int16_t month, std::int16_t year) override {
    Seen += "date " + std::to_string(month) + "-" + std::to_string(day) + "-" + std::to_string(year) + "\n";
  }
  void WriteCallerRow(const CallRecord& c) override { Seen += "row " + Summary(c) + "\n"; }
  void End(const LogScanner& scanner) {
    Seen += "totals " + Summary(scanner.Totals) + " flags " + std::to_string(scanner.ExpectDateLine) +
            std::to_string(scanner.InCall) + std::to_string(scanner.CallComplete) + "\n";
  }
  std::string Seen;
};

// A Yesterday run for 14 March: a date line of 03-14 opens a call, others do not,
// so lines inside and outside calls both occur.
LogScanner StartScanner() {
  LogScanner scanner;
  scanner.Period = MakeReportPeriod(RunMode::Yesterday, {1995, 3, 15});
  BeginNode(scanner);
  return scanner;
}

// What one TextReader and the scanner line by line give: the reference.
std::string ScanInTurn(const std::string& log, std::size_t largestPiece = kSmallPieces) {
  LogScanner scanner = StartScanner();
  Outcome outcome;
  TextReader reader(PieceFile(log, false, false, largestPiece));
  std::string_view line;
  while (reader.ReadLine(line, 100)) ScanLine(scanner, line, outcome);
  outcome.End(scanner);
  return outcome.Seen;
}

// How the parts of a log are read: how many processors the host reports, and from
// which start on it refuses threads.
struct Reading {
  const char* Name;
  bool InParts;
  unsigned Processors = 4;
  unsigned RefuseFrom = UINT_MAX;
};
const Reading kFourReaders = {"in parts, four readers", true};
const Reading kReadings[] = {
    {"in turn", false},
    kFourReaders,
    {"in parts, one reader", true, 1},
    {"in parts, two readers of four wanted", true, 4, 3},
    {"in parts, every thread refused", true, 4, 1},
};

// The same through a MarkedLog; a read error ends the scan where it comes.
std::string ScanMarked(const std::string& log, const Reading& reading, bool failAtEnd = false,
                       std::size_t largestPiece = kSmallPieces) {
  LogScanner scanner = StartScanner();
  Outcome outcome;
  TestThreads threads(reading.RefuseFrom, reading.Processors);
  MarkedLog marked(PieceFile(log, reading.InParts, failAtEnd, largestPiece), 100, threads);
  const MarkedLines* lines = nullptr;
  try {
    while (marked.NextLines(lines)) ScanMarkedLines(scanner, *lines, outcome);
    EXPECT_FALSE(marked.NextLines(lines));
    EXPECT_FALSE(failAtEnd) << "the read error was lost";
  } catch (const RuntimeError& error) {
    EXPECT_TRUE(failAtEnd);
    EXPECT_EQ(DosError::kReadFault, error.Code());
    EXPECT_EQ("LOG", error.Location());
  }
  marked.Close();
  outcome.End(scanner);
  return outcome.Seen;
}

void ExpectSameAsInTurn(const std::string& log, std::size_t largestPiece = kSmallPieces) {
  std::string expected = ScanInTurn(log, largestPiece);
  for (const Reading& reading : kReadings) {
    SCOPED_TRACE(reading.Name);
    EXPECT_EQ(expected, ScanMarked(log, reading, false, largestPiece));
  }
}

// A log of calls with every kind of line end, random line lengths, runs of empty
// lines and lines over the cut, so that part boundaries fall everywhere; its lines
// are of every kind that the scanner tells apart.
std::string RandomLog(unsigned seed, std::size_t size) {
  std::mt19937 random(seed);
  const char* ends[] = {"\r\n", "\n", "\r"};
  const std::vector<std::string> lines = {
      "12:01 FILE.ZIP downloaded", "12:01 Opened DOOR #1", "12:02 Tomcat upload successful",
      "12:02 Tomcat download UNSUCCESSFUL", "12:03 Paged sysop", "12:03 A.TXT UPLOADED",
      "12:04 1 line message left", "12:05 New user", "12:05 Schedule Event", "12:06 Read mail",
      "12:09 Signed off NORMALLY", "12:09 DROPPING CARRIER", "12:09 EXCEEDED their Time",
      "12:09 for NO ACTIVITY.", "12:00 A USER [1] - TOWN at 2400 baud 03-14-95",
      "12:00 B USER [2] - CITY at 9600 baud 03-15-95", "--------------------", ""};
  std::string log;
  while (log.size() < size) {
    log += lines[random() % lines.size()];
    log += std::string(random() % 3 == 0 ? random() % 160 : 0, 'x');
    log += ends[random() % 3];
  }
  return log;
}

TEST(MarkedLog, GivesTheLinesOfOneReaderInFileOrder) {
  for (unsigned seed = 1; seed <= 4; ++seed) ExpectSameAsInTurn(RandomLog(seed, 9 * kPart + seed * 977));
}

// Lines counted in bulk between the marked ones wrap the narrow counters as the
// reader in turn does, one line at a time.
TEST(MarkedLog, CountsInBulkWrapLikeOneByOne) {
  std::string log = "--------------------\n12:00 A USER [1] - TOWN at 2400 baud 03-14-95\n";
  for (const char* line : {"12:01 DOOR #1\n", "12:02 Tomcat download UNSUCCESSFUL\n", "12:03 X.ZIP UPLOADED\n"}) {
    for (int i = 0; i < 65536 + 32768 + 1; ++i) log += line;
  }
  log += "12:09 Signed off NORMALLY\n";
  EXPECT_EQ("date 3-14-95\nrow A USER| | TOWN|OWN |12:00|12:09|-32767 0 0 -32767|Norm\n"
            "totals 1 32769 0 0 0 32769 T0/0 0/1 flags 000\n",
            ScanInTurn(log));
  ExpectSameAsInTurn(log);
}

TEST(MarkedLog, PartBoundariesInsideLineEnds) {
  struct Case {
    const char* Name;
    std::string End;  // put so that the boundary falls right after its first byte
  };
  for (const Case& c : {Case{"CR LF", "\r\n"}, Case{"lone CR", "\rX"}, Case{"LF", "\nX"}, Case{"CR CR", "\r\r"}}) {
    std::string log = "--------------------\n";
    log += std::string(kPart - 1 - log.size(), 'a') + c.End + "12:00 B [2] - C at 1200 baud 03-04-95\n";
    log += std::string(2 * kPart, 'y') + "\r\nafter the long line\n";  // a line over two whole parts
    log += "--------------------\r" + std::string(kPart, 'z');            // ends without a line end
    SCOPED_TRACE(c.Name);
    ExpectSameAsInTurn(log);
  }
}

// A separator whose CR LF ends a part, is split by the part boundary or opens the
// next part: the call after it is read whole, also when a reader's refill falls on
// the boundary too (whole reads).
TEST(MarkedLog, SeparatorWhoseLineEndMeetsAPartBoundary) {
  const std::string separator = "--------------------";
  const std::string call =
      "14:02 JOHN SMITH [2] - DALLAS, TX at 9600 baud on Tue 03-14-95\r\n14:05 Opened DOOR #3\r\n"
      "14:12 JOHN SMITH Signed off NORMALLY\r\n";
  for (std::size_t crAt : {kPart - 2, kPart - 1, kPart}) {
    std::string log = "12:00 A USER [1] - TOWN at 2400 baud 03-13-95\r\n";
    log += std::string(crAt - separator.size() - 1 - log.size(), 'a') + "\n" + separator + "\r\n" + call;
    log += std::string(kPart, 'z');
    for (std::size_t pieces : {kWholeReads, kSmallPieces}) {
      SCOPED_TRACE("CR at " + std::to_string(crAt) + (pieces == kWholeReads ? ", whole reads" : ", small pieces"));
      ExpectSameAsInTurn(log, pieces);
      std::string outcome = ScanMarked(log, kFourReaders, false, pieces);
      EXPECT_NE(std::string::npos, outcome.find("row JOHN SMITH| | DALLAS, TX|9600|14:02|14:12|0 0 0 1|Norm\n"))
          << outcome;
    }
  }
}

// Where the first line that starts at or after at begins.
std::size_t LineStartFrom(const std::string& log, std::size_t at) {
  if (at == 0) return 0;
  std::size_t end = log.find_first_of("\r\n", at - 1);
  if (end == std::string::npos) return log.size();
  return end + (log.compare(end, 2, "\r\n") == 0 ? 2 : 1);
}

// The places of each part where a Ctrl-Z tests how the parts meet: the part's
// first and last bytes, the first line that starts in it and the line end before
// that, inside that line, both bytes of a CR LF, and the line that crosses the
// refill of the part's reader (which reads from the part's first line on).
std::vector<std::size_t> EdgesOfEachPart(const std::string& log) {
  std::vector<std::size_t> edges;
  for (std::size_t start = 0; start < log.size(); start += kPart) {
    std::size_t first = LineStartFrom(log, start);
    std::size_t crlf = log.find("\r\n", start + kPart / 4);
    for (std::size_t at : {start, start + 1, start + kPart - 2, start + kPart - 1, first - 1, first, first + 3, crlf,
                           crlf + 1, first + kRefill - 1, first + kRefill, first + kRefill + 1}) {
      if (at < log.size()) edges.push_back(at);
    }
  }
  return edges;
}

// The text ends at the first Ctrl-Z wherever it falls: the lines after it, in the
// part that holds it and in every later part, count for nothing.
TEST(MarkedLog, CtrlZEndsTheTextInAnyPart) {
  std::string log = RandomLog(7, 5 * kPart + 333);
  for (std::size_t at : EdgesOfEachPart(log)) {
    std::string cut = log;
    cut[at] = 26;
    for (std::size_t pieces : {kWholeReads, kSmallPieces}) {
      SCOPED_TRACE("Ctrl-Z at " + std::to_string(at) + (pieces == kWholeReads ? ", whole reads" : ", small pieces"));
      ExpectSameAsInTurn(cut, pieces);
    }
  }
}

TEST(MarkedLog, AReadErrorComesAfterTheLinesBeforeIt) {
  std::string log = RandomLog(3, 4 * kPart);
  std::string expected = ScanInTurn(log);
  for (const Reading& reading : kReadings) {
    SCOPED_TRACE(reading.Name);
    EXPECT_EQ(expected, ScanMarked(log, reading, true));
  }
}

TEST(MarkedLog, StoppingEarlyLeavesNothingWaiting) {
  std::string log = RandomLog(5, 20 * kPart);
  TestThreads threads;
  for (int i = 0; i < 20; ++i) {
    MarkedLog marked(PieceFile(log, true), 100, threads);
    const MarkedLines* lines = nullptr;
    for (int n = 0; n < i && marked.NextLines(lines); ++n) {
    }
  }
}

}  // namespace
}  // namespace korvalt
