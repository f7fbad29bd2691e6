/*
 * Runs CheckBoard against a board held in memory and compares its whole report with the expected
 * text. Each test starts from a fresh Board: two nodes, and one call dated the day before the
 * fixed clock. Check hands the board's files, clock, display and keys over in one Host. The file
 * map is copied before a check and compared after it, to show that nothing was changed, and one
 * test then does the real run on the same files to compare the sizes.
 */
#include "app/board_check.h"

#include <gtest/gtest.h>

#include "app/run_driver.h"
#include "support/fixed_clock.h"
#include "support/memory_files.h"
#include "support/scripted_keys.h"

namespace korvalt {
namespace {

// With line ends this is 22 + 60 + 24 = 106 bytes in 3 lines, the figures the reports below give
// for ACT1, so a changed word here changes them too.
const std::string kLog =
    "--------------------\r\n"
    "09:30 ANNE LEE [1] - RENO, NV at 2400 baud on Tue 03-14-95\r\n"
    "09:40 DROPPING CARRIER\r\n";

struct Board {
  Board() {
    files.Files["C:\\BBS\\KORVALT.CFG"] = "MY BBS\r\n2\r\nACT1\r\nOUT\\B1\r\nACT2\r\nB2\r\nN\r\n";
    files.Files["ACT1"] = kLog;
    files.Files["C:\\BBS\\OUT\\B1.BBS"] = "EARLIER";
    // The log exists but is empty, so node 2 gets a bulletin with the no-calls line; a log that is
    // not there would stop the run.
    files.Files["ACT2"] = "";
  }
  BoardCheck Check(std::string_view word) {
    Host host{files, clock, display, keys, nullptr};
    return CheckBoard(word, host);
  }
  MemoryFileSystem files;
  // Yesterday is thus 14-3-1995, the date of the call in kLog; another day here would take the
  // call out of the period.
  FixedClock clock{{1995, 3, 15}, {10, 0, 0, 0}};
  HeadlessDisplay display;
  ScriptedKeySource keys;
};

// Node 1 with the sizes of a run that reports the call, as the title is the same.
const std::string kNodeOne =
    "Node 1 activity log: C:\\BBS\\ACT1\n"
    "  /mem/BBS/ACT1: readable, 106 bytes, 3 lines, 1 call in the period\n"
    "Node 1 bulletins: C:\\BBS\\OUT\\B1.BBS, C:\\BBS\\OUT\\B1.SCR\n"
    "  directory /mem/BBS/OUT: writable\n"
    "  /mem/BBS/OUT/B1.BBS: 7 bytes now, 670 bytes after the run\n";

TEST(BoardCheck, ReportsEveryNodeAndChangesNothing) {
  Board board;
  const auto before = board.files.Files;
  BoardCheck check = board.Check("");
  EXPECT_FALSE(check.Failure.has_value());
  EXPECT_EQ(
      "Run: yesterday's calls (14-3-1995), every node\n"
      "Drives:\n"
      "  C: /mem\n"
      "Configuration: C:\\BBS\\KORVALT.CFG\n"
      "  /mem/BBS/KORVALT.CFG: readable, 38 bytes\n" +
          kNodeOne +
          "  /mem/BBS/OUT/B1.SCR: none now, 671 bytes after the run\n"
          "Node 2 activity log: C:\\BBS\\ACT2\n"
          "  /mem/BBS/ACT2: readable, 0 bytes, 0 lines, 0 calls in the period\n"
          "Node 2 bulletins: C:\\BBS\\B2.BBS, C:\\BBS\\B2.SCR\n"
          "  directory /mem/BBS: writable\n"
          "  /mem/BBS/B2.BBS: none now, 333 bytes after the run\n"
          "  /mem/BBS/B2.SCR: none now, 333 bytes after the run\n"
          "Result: the run would succeed; nothing was changed\n",
      check.Report);
  EXPECT_EQ(before, board.files.Files);
  EXPECT_EQ(0u, board.files.LocksHeld());
}

// The sizes reported are those the run writes.
TEST(BoardCheck, TheSizesAreTheRunsOwn) {
  Board board;
  const std::string report = board.Check("").Report;
  // The empty node's 333 bytes are a head of 294 and a no-calls line of 39. Node 1 has 376 after
  // its head, 76 of them the caller's row. Its colour file is one byte longer, as the rule above
  // the totals has 79 characters there and 78 in the plain file; no escapes are counted, as this
  // configuration sets no colours.
  for (const char* size : {"670 bytes after", "671 bytes after", "333 bytes after"}) {
    EXPECT_NE(std::string::npos, report.find(size)) << size;
  }
  Host host{board.files, board.clock, board.display, board.keys, nullptr};
  RunProgram("", host);
  // The file that was there before keeps the key it was stored under, while the new ones appear
  // under the names the configuration gives.
  EXPECT_EQ(670u, board.files.Files["C:\\BBS\\OUT\\B1.BBS"].size());
  EXPECT_EQ(671u, board.files.Files["OUT\\B1.SCR"].size());
  EXPECT_EQ(333u, board.files.Files["B2.BBS"].size());
  EXPECT_EQ(333u, board.files.Files["B2.SCR"].size());
}

TEST(BoardCheck, AFailingRunIsReportedWithItsErrorAndWhatItDidNotReach) {
  Board board;
  board.files.Files.erase("ACT2");
  // Node 3 shares node 1's log and has a blank line for its bulletin name, which the report shows
  // as "none given". The two added lines take 6 and 2 bytes, so 38 becomes 46.
  board.files.Files["C:\\BBS\\KORVALT.CFG"] = "MY BBS\r\n3\r\nACT1\r\nOUT\\B1\r\nACT2\r\nB2\r\nACT1\r\n\r\nN\r\n";
  const auto before = board.files.Files;
  // The colour title now ends in " - Complete log", two characters more than " at 14-3-1995",
  // hence 673 bytes for 671. The plain ending " Complete log" is as long as the date, so kNodeOne
  // still holds.
  BoardCheck check = board.Check("/ALL");
  ASSERT_TRUE(check.Failure.has_value());
  EXPECT_EQ(2, check.Failure->Code());
  EXPECT_EQ("ACT2", check.Failure->Location());
  EXPECT_EQ(
      "Run: every call in the log, every node\n"
      "Drives:\n"
      "  C: /mem\n"
      "Configuration: C:\\BBS\\KORVALT.CFG\n"
      "  /mem/BBS/KORVALT.CFG: readable, 46 bytes\n" +
          kNodeOne +
          "  /mem/BBS/OUT/B1.SCR: none now, 673 bytes after the run\n"
          "Node 2 activity log: C:\\BBS\\ACT2\n"
          "  /mem/BBS/ACT2: missing\n"
          "Node 2 bulletins: C:\\BBS\\B2.BBS, C:\\BBS\\B2.SCR\n"
          "  directory /mem/BBS: writable\n"
          "  /mem/BBS/B2.BBS: none now, not written: the run stops before\n"
          "  /mem/BBS/B2.SCR: none now, not written: the run stops before\n"
          "Node 3 activity log: C:\\BBS\\ACT1\n"
          "  /mem/BBS/ACT1: readable, 106 bytes, 3 lines, not scanned: the run stops before\n"
          "Node 3 bulletins: none given in KORVALT.CFG\n"
          "Result: the run would stop with status 2 (reported below); nothing was changed\n",
      check.Report);
  EXPECT_EQ(before, board.files.Files);
}

TEST(BoardCheck, AConfigurationThatCannotBeReadLeavesNoNodesToReport) {
  Board board;
  board.files.Files.clear();
  // The period and the nodes in the first line come from the word alone, so they are reported even
  // without a configuration.
  BoardCheck check = board.Check("/TODAY");
  ASSERT_TRUE(check.Failure.has_value());
  EXPECT_EQ(2, check.Failure->Code());
  EXPECT_EQ(
      "Run: today's calls so far, node 1 only\n"
      "Drives:\n"
      "  C: /mem\n"
      "Configuration: C:\\BBS\\KORVALT.CFG\n"
      "  /mem/BBS/KORVALT.CFG: missing\n"
      "Result: the run would stop with status 2 (reported below); nothing was changed\n",
      check.Report);
  EXPECT_TRUE(board.files.Files.empty());
}

}  // namespace
}  // namespace korvalt
