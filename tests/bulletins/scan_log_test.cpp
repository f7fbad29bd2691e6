#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bulletins/log_scanner.h"
#include "host/host_error.h"
#include "log_lines.h"
#include "scan/line_reader.h"
#include "scan/marked_line_reader.h"
#include "scan_summary.h"
#include "support/piece_input.h"

namespace korvalt {
namespace {

constexpr std::size_t kRefill = MarkedLineReader::kBufferSize;  // what a reader asks of the file at a time
constexpr std::size_t kSmallPieces = 7777;                      // refills that fall anywhere
constexpr std::size_t kWholeReads = std::numeric_limits<std::size_t>::max();  // as a regular file gives them

// The log handed out in pieces of at most largestPiece; optionally a read error at
// the end.
std::unique_ptr<InputFile> PieceFile(std::string bytes, std::size_t largestPiece, bool failAtEnd = false) {
  return std::make_unique<PieceInput>(
      std::move(bytes), PieceOptions{.LargestPiece = largestPiece, .ReadFaultAt = failAtEnd ? "LOG" : ""});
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

// What a plain LineReader and the scanner line by line give: the reference.
std::string ScanEveryLine(const std::string& log, std::size_t largestPiece = kSmallPieces) {
  LogScanner scanner = StartScanner();
  Outcome outcome;
  LineReader reader(PieceFile(log, largestPiece));
  std::string_view line;
  while (reader.ReadLine(line, kLogLineLength)) ScanLine(scanner, line, outcome);
  outcome.End(scanner);
  return outcome.Seen;
}

// The same through ScanLog, which passes over the lines without markers; a read
// error ends the scan where it comes.
std::string ScanMarked(const std::string& log, std::size_t largestPiece = kSmallPieces, bool failAtEnd = false) {
  LogScanner scanner = StartScanner();
  Outcome outcome;
  MarkedLineReader reader(PieceFile(log, largestPiece, failAtEnd), LogMarkers());
  try {
    ScanLog(scanner, reader, outcome);
    EXPECT_FALSE(failAtEnd) << "the read error was lost";
  } catch (const RuntimeError& error) {
    EXPECT_TRUE(failAtEnd);
    EXPECT_EQ(DosError::kReadFault, error.Code());
    EXPECT_EQ("LOG", error.Location());
  }
  outcome.End(scanner);
  return outcome.Seen;
}

void ExpectSameAsEveryLine(const std::string& log) {
  for (std::size_t pieces : {kWholeReads, kSmallPieces}) {
    SCOPED_TRACE(pieces == kWholeReads ? "whole reads" : "small pieces");
    EXPECT_EQ(ScanEveryLine(log, pieces), ScanMarked(log, pieces));
  }
}

// A log of calls with every kind of line end, random line lengths, runs of empty
// lines and lines over the cut, so that refills fall everywhere; its lines are of
// every kind that the scanner tells apart.
std::string RandomLog(unsigned seed, std::size_t size) {
  std::mt19937 random(seed);
  const char* ends[] = {"\r\n", "\n", "\r"};
  std::vector<std::string> lines = kEventLines;
  lines.insert(lines.end(),
               {"12:00 A USER [1] - TOWN at 2400 baud 03-14-95", "12:00 B USER [2] - CITY at 9600 baud 03-15-95",
                "--------------------", "12:07 B.ZIP downloaded --------------------", ""});
  std::string log;
  while (log.size() < size) {
    std::string padding(random() % 3 == 0 ? random() % 160 : 0, 'x');
    bool paddingFirst = random() % 4 == 0;  // the marker past the cut, or across it
    const std::string& text = lines[random() % lines.size()];
    log += paddingFirst ? padding + text : text + padding;
    log += ends[random() % 3];
  }
  return log;
}

TEST(ScanLog, GivesWhatScanLineGivesForEveryLine) {
  for (unsigned seed = 1; seed <= 4; ++seed) ExpectSameAsEveryLine(RandomLog(seed, 9 * kRefill + seed * 977));
}

// Many lines of one event wrap the narrow counters as ScanLine, line by line,
// wraps them.
TEST(ScanLog, CountersWrapAsScanLineWrapsThem) {
  std::string log = "--------------------\n12:00 A USER [1] - TOWN at 2400 baud 03-14-95\n";
  for (const char* line : {"12:01 DOOR #1\n", "12:02 Tomcat download UNSUCCESSFUL\n", "12:03 X.ZIP UPLOADED\n"}) {
    for (int i = 0; i < 65536 + 32768 + 1; ++i) log += line;
  }
  log += "12:09 Signed off NORMALLY\n";
  EXPECT_EQ(
      "date 3-14-95\nrow A USER| | TOWN|OWN |12:00|12:09|-32767 0 0 -32767|Norm\n"
      "totals 1 32769 0 0 0 32769 T0/0 0/1 flags 000\n",
      ScanEveryLine(log));
  ExpectSameAsEveryLine(log);
}

// A refill right after the first byte of a line end, a line over two whole
// refills and a log that ends without a line end.
TEST(ScanLog, RefillsInsideLineEnds) {
  struct Case {
    const char* Name;
    std::string End;  // put so that the refill falls right after its first byte
  };
  for (const Case& c : {Case{"CR LF", "\r\n"}, Case{"lone CR", "\rX"}, Case{"LF", "\nX"}, Case{"CR CR", "\r\r"}}) {
    std::string log = "--------------------\n";
    log += std::string(kRefill - 1 - log.size(), 'a') + c.End + "12:00 B [2] - C at 1200 baud 03-14-95\n";
    log += std::string(2 * kRefill, 'y') + "\r\n12:01 DOOR #1\n";
    log += "--------------------\r" + std::string(kRefill, 'z');
    SCOPED_TRACE(c.Name);
    ExpectSameAsEveryLine(log);
  }
}

// A separator whose CR LF ends a buffer, is split by a refill or opens the next
// buffer: the call after it is read whole.
TEST(ScanLog, SeparatorWhoseLineEndMeetsARefill) {
  const std::string separator = "--------------------";
  const std::string call =
      "14:02 JOHN SMITH [2] - DALLAS, TX at 9600 baud on Tue 03-14-95\r\n14:05 Opened DOOR #3\r\n"
      "14:12 JOHN SMITH Signed off NORMALLY\r\n";
  for (std::size_t crAt : {kRefill - 2, kRefill - 1, kRefill}) {
    std::string log = "12:00 A USER [1] - TOWN at 2400 baud 03-13-95\r\n";
    log += std::string(crAt - separator.size() - 1 - log.size(), 'a') + "\n" + separator + "\r\n" + call;
    log += std::string(kRefill, 'z');
    SCOPED_TRACE("CR at " + std::to_string(crAt));
    ExpectSameAsEveryLine(log);
    EXPECT_NE(std::string::npos,
              ScanMarked(log, kWholeReads).find("row JOHN SMITH| | DALLAS, TX|9600|14:02|14:12|0 0 0 1|Norm\n"));
  }
}

// The places of each buffer of whole reads where a Ctrl-Z tests how the buffers
// meet: their first and last bytes, the line that crosses the refill, a line
// start, inside a line, and both bytes of a CR LF.
std::vector<std::size_t> EdgesOfEachBuffer(const std::string& log) {
  std::vector<std::size_t> edges;
  for (std::size_t start = 0; start < log.size(); start += kRefill) {
    std::size_t lineStart = log.find_first_of("\r\n", start + kRefill / 3) + 1;
    std::size_t crlf = log.find("\r\n", start + kRefill / 4);
    for (std::size_t at :
         {start, start + 1, start + kRefill - 2, start + kRefill - 1, lineStart, lineStart + 3, crlf, crlf + 1}) {
      if (at < log.size()) edges.push_back(at);
    }
  }
  return edges;
}

// The text ends at the first Ctrl-Z wherever it falls: the lines after it, in the
// buffer that holds it and in every later one, count for nothing.
TEST(ScanLog, CtrlZEndsTheTextAnywhere) {
  std::string log = RandomLog(7, 5 * kRefill + 333);
  for (std::size_t at : EdgesOfEachBuffer(log)) {
    std::string cut = log;
    cut[at] = 26;
    SCOPED_TRACE("Ctrl-Z at " + std::to_string(at));
    ExpectSameAsEveryLine(cut);
  }
}

TEST(ScanLog, AReadErrorComesAfterTheLinesBeforeIt) {
  std::string log = RandomLog(3, 4 * kRefill);
  EXPECT_EQ(ScanEveryLine(log), ScanMarked(log, kSmallPieces, true));
}

}  // namespace
}  // namespace korvalt
