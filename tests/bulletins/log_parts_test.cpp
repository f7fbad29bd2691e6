// A log scanned in parts side by side gives, byte for byte, what its scan on one
// thread gives: small parts put cuts everywhere in small logs.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bulletins/node_log.h"
#include "host/host_error.h"
#include "log_lines.h"
#include "scan_summary.h"
#include "support/error_of.h"
#include "support/noting_file.h"
#include "support/piece_input.h"
#include "support/test_threads.h"

namespace korvalt {
namespace {

// Everything a node's scan gives that anyone sees: both files, the dates shown,
// the calls for the web page, the error, and the scanner left for the next node.
struct NodeScan final : DateProgress, CallWriter {
  void ShowDateProgress(std::int16_t day, std::int16_t month, std::int16_t year) override {
    Dates += std::to_string(month) + "-" + std::to_string(day) + "-" + std::to_string(year) + " ";
  }
  void WriteCall(const CallRecord& call) override { Calls += Summary(call) + "\n"; }

  std::string Plain;
  std::string Colour;
  std::string Dates;
  std::string Calls;
  std::string Error;
  std::string End;
};

// What of the scanner's call the rest of the log (or the next node's) can see:
// its counts and mark; when it is open, what its login line gave too. Its sign-off
// fields are set before any row shows them.
std::string LiveCall(const LogScanner& scanner) {
  const CallRecord& c = scanner.Call;
  std::string live = std::to_string(c.Uploads) + " " + std::to_string(c.Downloads) + " " + std::to_string(c.Messages) +
                     " " + std::to_string(c.Doors) + " " + c.NewUserMark;
  if (scanner.InCall) {
    live += "|" + std::string(c.UserName) + "|" + std::string(c.UserFrom) + "|" + std::string(c.Speed) + "|" +
            std::string(c.TimeOn) + "|" + std::to_string(c.Date.Day);
  }
  return live;
}

struct Options {
  RunMode Mode = RunMode::All;
  bool CallOpenBefore = false;   // a call the node's log before left open, with counts
  std::string ReadFaultAt = {};  // a read error at the end of the log
};

NodeScan Scan(const std::string& log, const Options& options, const LogSplit& split) {
  AnsiColourTable ansi;
  BuildAnsiColourTable(ansi);
  std::array<ColourSlot, SlotCount> colours{3, 1, 2, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6};
  NodeScan scan;
  TextWriter plain(std::make_unique<NotingFile>(scan.Plain));
  TextWriter colour(std::make_unique<NotingFile>(scan.Colour));
  BulletinWriter writer{&plain, &colour, &ansi, &colours, {}, {}};
  LogScanner scanner;
  scanner.Period = MakeReportPeriod(options.Mode, {1995, 3, 15});
  BeginNode(scanner);
  if (options.CallOpenBefore) {
    scanner.InCall = true;
    scanner.Call.UserName.Assign("EARLIER");
    scanner.Call.Uploads = 2;
    scanner.Call.Doors = 5;
    scanner.Call.NewUserMark = '*';
  }
  auto file = std::make_unique<PieceInput>(log, PieceOptions{.LargestPiece = 333, .ReadFaultAt = options.ReadFaultAt});
  scan.Error = ErrorOf([&] {
    ScanNodeLog(scanner, std::move(file), writer, scan, &scan, split);
    plain.Close();
    colour.Close();
  });
  scan.End = Summary(scanner.Totals) + " flags " + std::to_string(scanner.ExpectDateLine) +
             std::to_string(scanner.InCall) + " call " + LiveCall(scanner) + " last " +
             std::to_string(scanner.LastDate.Shown) + std::to_string(scanner.LastDate.Date.Day);
  return scan;
}

void ExpectSameScans(const NodeScan& oneThread, const NodeScan& parts) {
  EXPECT_TRUE(oneThread.Plain == parts.Plain) << "plain:\n" << oneThread.Plain << "\nparts:\n" << parts.Plain;
  EXPECT_TRUE(oneThread.Colour == parts.Colour);
  EXPECT_EQ(oneThread.Dates, parts.Dates);
  EXPECT_EQ(oneThread.Calls, parts.Calls);
  EXPECT_EQ(oneThread.Error, parts.Error);
  EXPECT_EQ(oneThread.End, parts.End);
}

// The log on one thread and in parts of partSize on four processors.
void ExpectSameInParts(const std::string& log, const Options& options, std::uint64_t partSize,
                       std::size_t heldBudget = LogSplit::kHeldBudget) {
  TestThreads threads(4);
  NodeScan oneThread = Scan(log, options, {});
  NodeScan parts =
      Scan(log, options, {.Workers = &threads, .LeastSize = 0, .PartSize = partSize, .HeldBudget = heldBudget});
  if (partSize < log.size()) {
    ASSERT_GT(threads.Started, 0u) << "the log was scanned in parts";
  }
  SCOPED_TRACE("parts of " + std::to_string(partSize));
  ExpectSameScans(oneThread, parts);
}

const RunMode kModes[] = {RunMode::All, RunMode::Yesterday, RunMode::Today, RunMode::OtherWord};

// Calls over three days (one the Yesterday bulletin's, two the Today one's), many
// without a sign-off, with every kind of line that counts, every line end, lines
// past the cut and separators in a row: a call goes on across a cut in every way.
std::string RandomLog(unsigned seed, std::size_t size) {
  std::mt19937 random(seed);
  const char* ends[] = {"\r\n", "\n", "\r"};
  std::vector<std::string> lines = kEventLines;
  lines.insert(lines.end(), {"--------------------", ""});
  const char* dates[] = {"03-13-95", "03-14-95", "03-15-95"};
  std::string log;
  while (log.size() < size) {
    std::string end = ends[random() % 3];
    if (random() % 4 == 0) {
      log += "--------------------" + end + "12:00 USER " + std::to_string(random() % 100) +
             " [1] - TOWN at 2400 baud " + dates[random() % 3] + end;
      continue;
    }
    std::string padding(random() % 5 == 0 ? random() % 160 : 0, 'x');
    const std::string& text = lines[random() % lines.size()];
    log += (random() % 4 == 0 ? padding + text : text + padding) + end;
  }
  return log;
}

TEST(LogParts, RandomLogsGiveTheSameBytesInEveryMode) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    const std::string log = RandomLog(seed, 6000 + seed * 311);
    for (RunMode mode : kModes) {
      for (bool callOpenBefore : {false, true}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " mode " + std::to_string(static_cast<int>(mode)) +
                     (callOpenBefore ? " call open before" : ""));
        for (std::uint64_t partSize : {1, 7, 40, 333, 2500}) {
          ExpectSameInParts(log, {.Mode = mode, .CallOpenBefore = callOpenBefore}, partSize);
        }
      }
    }
  }
}

// A call without a sign-off before a cut: its counts and new-user mark go on into
// the call after the separator when that date line opens one, and through the
// lines after it when it does not (Yesterday: the 13th is not the bulletin's).
// With parts of every size up to the log's, a cut falls at every byte, CR LF
// among them.
TEST(LogParts, ACallLeftOpenAtACutGoesOnAsOnOneThread) {
  const std::string log =
      "--------------------\r\n12:00 FIRST [1] - TOWN at 2400 baud 03-14-95\r\n12:01 New user\r\n"
      "12:02 A.ZIP downloaded\r\n"
      "--------------------\r\n12:05 SECOND [2] - CITY at 9600 baud 03-14-95\r\n12:06 B.TXT UPLOADED\r\n"
      "12:07 Signed off NORMALLY\r\n"
      "--------------------\r\n12:10 THIRD [3] - PORT at 1200 baud 03-14-95\r\n12:11 Opened DOOR #2\r\n"
      "--------------------\r\n12:20 LATE [4] - BAY at 2400 baud 03-13-95\r\n12:21 C.ZIP downloaded\r\n"
      "12:22 DROPPING CARRIER\r\n";
  for (RunMode mode : {RunMode::All, RunMode::Yesterday}) {
    for (std::uint64_t partSize = 1; partSize <= log.size(); ++partSize) {
      ExpectSameInParts(log, {.Mode = mode}, partSize);
    }
  }
}

// Rows held past their budget hold the workers back until the parts before are
// written: the scan goes on to the end with the same bytes.
TEST(LogParts, RowsOverTheirBudgetHoldTheWorkersBack) {
  const std::string log = RandomLog(8, 9000);
  for (std::size_t budget : {1, 600}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    ExpectSameInParts(log, {.Mode = RunMode::Yesterday, .CallOpenBefore = true}, 150, budget);
  }
}

// A Ctrl-Z ends the text in whatever part it falls: the parts after it count for
// nothing.
TEST(LogParts, CtrlZInAnyPartEndsTheText) {
  const std::string log = RandomLog(9, 5000);
  for (std::size_t at = 0; at < log.size(); at += 97) {
    std::string ended = log;
    ended[at] = 26;
    SCOPED_TRACE("Ctrl-Z at " + std::to_string(at));
    ExpectSameInParts(ended, {.Mode = RunMode::All}, 300);
  }
}

// A read error comes after the rows before it, with the same totals.
TEST(LogParts, AReadErrorComesAfterTheRowsBeforeIt) {
  const std::string log = RandomLog(4, 8000);
  TestThreads threads(4);
  NodeScan oneThread = Scan(log, {.ReadFaultAt = "LOG"}, {});
  NodeScan parts = Scan(log, {.ReadFaultAt = "LOG"}, {.Workers = &threads, .LeastSize = 0, .PartSize = 500});
  EXPECT_EQ(std::to_string(DosError::kReadFault) + " at LOG", parts.Error);
  EXPECT_EQ(oneThread.End, parts.End);
  EXPECT_EQ(oneThread.Calls, parts.Calls);
}

// Threads the host refuses: none, and the log is scanned on the calling thread;
// past one, two or three, and the calling thread writes the files that have no
// writer of their own.
TEST(LogParts, RefusedThreadsGiveTheSameBytes) {
  const std::string log = RandomLog(5, 7000);
  NodeScan oneThread = Scan(log, {}, {});
  for (std::size_t allowed : {0, 1, 2, 3}) {
    SCOPED_TRACE(std::to_string(allowed) + " threads allowed");
    TestThreads threads(4, allowed);
    ExpectSameScans(oneThread, Scan(log, {}, {.Workers = &threads, .LeastSize = 0, .PartSize = 400}));
    EXPECT_EQ(allowed, threads.Started);
  }
}

// A log below the least size, or one processor, keeps the calling thread.
TEST(LogParts, ASmallLogOrOneProcessorStartsNoThread) {
  const std::string log = RandomLog(6, 3000);
  for (auto [processors, leastSize] : {std::pair{4u, std::uint64_t{4000}}, std::pair{1u, std::uint64_t{0}}}) {
    TestThreads threads(processors);
    Scan(log, {}, {.Workers = &threads, .LeastSize = leastSize, .PartSize = 100});
    EXPECT_EQ(0u, threads.Started);
  }
}

}  // namespace
}  // namespace korvalt
