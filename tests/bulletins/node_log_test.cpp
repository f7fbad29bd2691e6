#include "bulletins/node_log.h"

#include <gtest/gtest.h>

#include <string>

#include "host/host_error.h"
#include "scan_summary.h"
#include "support/error_of.h"
#include "support/faulty_files.h"
#include "support/memory_files.h"
#include "support/noting_file.h"
#include "support/piece_input.h"

namespace korvalt {
namespace {

struct DatesSeen final : DateProgress {
  void ShowDateProgress(std::int16_t day, std::int16_t month, std::int16_t) override {
    Text += std::to_string(month) + "-" + std::to_string(day) + " ";
  }
  std::string Text;
};

// Calls over many buffers of the log, on changing days, with every kind of line
// that counts.
std::string ManyCalls(int calls) {
  std::string log;
  for (int i = 0; i < calls; ++i) {
    std::string day = std::to_string(10 + i % 5);
    log +=
        "--------------------\r\n12:00 USER " + std::to_string(i) + " [1] - TOWN at 2400 baud on 03-" + day + "-95\r\n";
    log += "12:01 FILE.ZIP downloaded\r\n12:02 A.TXT UPLOADED\r\n12:03 1 line message left\r\n";
    log += i % 7 == 0 ? "12:04 New user\r\n" : "12:04 Opened DOOR #1\r\n";
    log += i % 3 == 0 ? "12:09 DROPPING CARRIER\r\n" : "12:09 Signed off NORMALLY\r\n";
  }
  return log;
}

struct NodeRun {
  std::string Plain;
  std::string Colour;
  std::string Totals;
  DatesSeen Dates;
  std::string Error;  // "<code> at <location>" of a run-time error, or "no error"
};

// One node's bulletin: the rows, then the totals. With readFault, reading fails at
// the end of the log there. The bulletins are B.BBS and B.SCR of bulletins when
// given, else they are noted in run.
void ScanInto(NodeRun& run, const std::string& log, const std::string& readFault = "",
              FileSystem* bulletins = nullptr) {
  AnsiColourTable ansi;
  BuildAnsiColourTable(ansi);
  std::array<ColourSlot, SlotCount> colours{3, 1, 2, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6};
  TextWriter plain(bulletins ? bulletins->Create("B.BBS", false) : std::make_unique<NotingFile>(run.Plain));
  TextWriter colour(bulletins ? bulletins->Create("B.SCR", false) : std::make_unique<NotingFile>(run.Colour));
  BulletinWriter writer{&plain, &colour, &ansi, &colours, {}, {}};
  LogScanner scanner;
  scanner.Period = MakeReportPeriod(RunMode::All, {1995, 3, 15});
  BeginNode(scanner);
  auto file = std::make_unique<PieceInput>(log, PieceOptions{.LargestPiece = 5000, .ReadFaultAt = readFault});
  run.Error = ErrorOf([&] {
    ScanNodeLog(scanner, std::move(file), writer, run.Dates);
    WriteTotals(writer, 1, scanner.Totals);  // the writer is free again
    plain.Close();
    colour.Close();
  });
  run.Totals = Summary(scanner.Totals);
}

// Every call of a log over many buffers becomes a row in both files, and each
// call's date goes to the progress display.
TEST(NodeLog, EveryCallBecomesARow) {
  NodeRun run;
  ScanInto(run, ManyCalls(6000));
  EXPECT_EQ("no error", run.Error);
  EXPECT_EQ("6000 6000 6000 6000 0 5142 T0/0 0/0", run.Totals);
  std::size_t rows = 0;
  for (std::size_t at = run.Plain.find("USER "); at != std::string::npos; at = run.Plain.find("USER ", at + 1)) ++rows;
  EXPECT_EQ(6000u, rows);
  EXPECT_NE(std::string::npos, run.Plain.find("USER 5999")) << "the last call";
  std::string dates;
  for (int i = 0; i < 6000; ++i) dates += "3-" + std::to_string(10 + i % 5) + " ";
  EXPECT_EQ(dates, run.Dates.Text) << "the date of each call";
}

TEST(NodeLog, AReadErrorComesAfterTheLinesBeforeIt) {
  NodeRun run;
  ScanInto(run, ManyCalls(2000), "LOG");
  EXPECT_EQ("100 at LOG", run.Error);
  EXPECT_EQ("2000 2000 2000 2000 0 1714 T0/0 0/0", run.Totals);
}

// The rows are written as the scanner completes the calls: a disk that fills up
// stops the run with its error.
TEST(NodeLog, AWriteErrorComesOutOfTheRun) {
  MemoryFileSystem disk;
  FaultyFileSystem files(disk);
  files.Add({.Operation = FileOperation::Write, .Nth = 2, .Code = DosError::kWriteFault, .Name = "B.BBS"});
  NodeRun run;
  ScanInto(run, ManyCalls(6000), "", &files);
  EXPECT_EQ(std::to_string(DosError::kWriteFault) + " at B.BBS", run.Error);
}

}  // namespace
}  // namespace korvalt
