/*
 * Drives RunProgram from start to end over files in memory, with a fixed clock and a display that
 * can be read back. Machine holds the set-up: a configuration of two nodes, and a layer over the
 * files that can make a chosen operation fail. A test puts the logs in, calls Run, and looks at
 * the files, the screen or the error thrown. Together the tests fix what a run leaves behind when
 * it succeeds and when it stops half way, for the bulletins and for the web files.
 */
#include "app/run_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "host/host_error.h"
#include "support/error_of.h"
#include "support/fake_display.h"
#include "support/faulty_files.h"
#include "support/fixed_clock.h"
#include "support/memory_files.h"
#include "support/scripted_keys.h"

namespace korvalt {
namespace {

// The runs go through faulty, while the tests put files in and look at them through files
// directly, so an added fault does not disturb the checks. The logs ACT1 and ACT2 are not created
// here: a test that leaves one out gets a run that stops there.
struct Machine {
  Machine() { files.Files["C:\\BBS\\KORVALT.CFG"] = "MY BBS\r\n2\r\nACT1\r\nB1\r\nACT2\r\nB2\r\nN\r\n"; }
  // Returns the status of a run that comes to its end; a run that stops throws RuntimeError
  // through here, and the tests catch it.
  int Run(std::string_view word, std::string_view webDirectory = {}) {
    Host host{faulty, clock, display, keys, nullptr};
    return RunProgram(word, host, nullptr, webDirectory).ExitStatus;
  }
  MemoryFileSystem files;
  FaultyFileSystem faulty{files};  // no faults unless a test adds them
  FixedClock clock{{1995, 3, 15}, {10, 0, 0, 0}};
  FakeDisplay display;
  ScriptedKeySource keys;
};

TEST(RunDriver, ProgressShowsTheLastDateLineRead) {
  Machine m;
  m.files.Files["ACT1"] = std::string(20, '-') + "\r\nlogin on 03-14-95\r\n";
  // The date of the second node's log is the one left on the screen, as the nodes are processed in
  // order. Its day is written with a blank, " 7", and is still read as 7.
  m.files.Files["ACT2"] = std::string(20, '-') + "\r\nlogin on 12- 7-95\r\n";
  EXPECT_EQ(0, m.Run(""));
  // One clear for both nodes: the later dates are drawn into the same picture.
  EXPECT_EQ(1, m.display.Clears);
  EXPECT_EQ("Day   :  7", m.display.Text(2, 3, 10));
  EXPECT_EQ("Month : 12", m.display.Text(3, 3, 10));
  EXPECT_EQ("Year  : 95 ", m.display.Text(4, 3, 11));
  // The rule takes columns 1 to 50, and the blank after it shows that it goes no further.
  EXPECT_EQ(std::string(50, '-') + " ", m.display.Text(5, 1, 51));
  EXPECT_EQ(15, m.display.Attr(2, 3));
  EXPECT_EQ(15, m.display.Attr(5, 50));
  EXPECT_EQ(" ", m.display.Text(1, 1, 1));
  EXPECT_EQ("  ", m.display.Text(2, 1, 2));
}

// Each date is drawn over the one before it: a number as short as the one before
// leaves that one's last character beside it (the year is not aligned).
TEST(RunDriver, ProgressDrawsEachDateOverTheOneBefore) {
  struct Case {
    std::vector<std::string> dates;
    std::string day, month, year;
  };
  // Day and month are right-aligned in two places, so they cover what was there. The year starts
  // at the left: 5 drawn over 95 replaces the 9 and leaves "55", and +7 over 95 gives "75". "-1"
  // has two characters and covers 95 whole. A month of "xx" counts as 0, and "-3" is taken as a
  // day with its sign.
  const std::vector<Case> cases = {
      {{"03-14-95", "03-15-95", "04-15- 5"}, "Day   : 15", "Month :  4", "Year  : 55 "},
      {{"01-01- 5", "01-01-95"}, "Day   :  1", "Month :  1", "Year  : 95 "},
      {{"12-31-95", "12--3-+7"}, "Day   : -3", "Month : 12", "Year  : 75 "},
      {{"07-04-95", "xx-04--1"}, "Day   :  4", "Month :  0", "Year  : -1 "},
      {{"07-04-95", "07-04-94"}, "Day   :  4", "Month :  7", "Year  : 94 "},
  };
  for (const Case& c : cases) {
    // A new Machine for each case, as digits left on the screen by the case before would spoil the
    // check.
    Machine m;
    std::string log;
    for (const std::string& date : c.dates) log += std::string(20, '-') + "\r\nlogin on " + date + "\r\n";
    m.files.Files["ACT1"] = log;
    m.files.Files["ACT2"] = "";
    EXPECT_EQ(0, m.Run(""));
    EXPECT_EQ(c.day, m.display.Text(2, 3, 10)) << c.dates.back();
    EXPECT_EQ(c.month, m.display.Text(3, 3, 10)) << c.dates.back();
    EXPECT_EQ(c.year, m.display.Text(4, 3, 11)) << c.dates.back();
    EXPECT_EQ(std::string(50, '-') + " ", m.display.Text(5, 1, 51)) << c.dates.back();
    // The text starts in column 3, so column 12 is the second place of the number, where a
    // leftover digit stays.
    for (int row = 2; row <= 4; ++row) {
      EXPECT_EQ(15, m.display.Attr(row, 12)) << c.dates.back() << " row " << row;
    }
  }
}

TEST(RunDriver, TodayProcessesOnlyNodeOne) {
  // ACT2 is left out on purpose: a run that went on to node 2 would stop with an error instead of
  // returning 0.
  Machine m;
  m.files.Files["ACT1"] = "";
  EXPECT_EQ(0, m.Run("/today"));
  EXPECT_EQ(1u, m.files.Files.count("B1.BBS"));
  EXPECT_EQ(1u, m.files.Files.count("B1.SCR"));
  EXPECT_EQ(0u, m.files.Files.count("B2.BBS"));
  EXPECT_FALSE(m.files.FlushedToDisk["B1.BBS"]);
}

TEST(RunDriver, MissingLogStopsAfterTheEarlierNode) {
  Machine m;
  m.files.Files["ACT1"] = "";
  try {
    m.Run("/ALL");
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(2, e.Code());
    EXPECT_EQ("ACT2", e.Location());
  }
  // Node 1's pair was put in place before node 2's log was opened, so it outlives the failure.
  // count looks without adding an entry, which the map's [] would do.
  EXPECT_EQ(1u, m.files.Files.count("B1.BBS"));
  EXPECT_EQ(0u, m.files.Files.count("B2.BBS"));
}

// A failing file stops the run with its DOS code at its name, and the earlier
// pair of bulletins stays whole.
TEST(RunDriver, FileFaultsStopTheRunWithTheirCodesAndKeepTheEarlierBulletin) {
  struct Case {
    FileFault Fault;
    const char* Location;
  };
  // The faults follow the life of a bulletin: the log is opened, then the files are created,
  // written and committed. The two Commit rows fail one file of the pair each, so whichever is put
  // in place first, a failure of the other must still leave both earlier texts.
  const Case cases[] = {
      {{.Operation = FileOperation::Open, .Code = DosError::kAccessDenied, .Name = "ACT1"}, "ACT1"},
      {{.Operation = FileOperation::Create, .Code = DosError::kPathNotFound, .Name = "B1.BBS"}, "B1.BBS"},
      {{.Operation = FileOperation::Write, .Code = DosError::kWriteFault, .Name = "B1.BBS"}, "B1.BBS"},
      {{.Operation = FileOperation::Write, .Code = DosError::kWriteFault, .Name = "B1.SCR"}, "B1.SCR"},
      {{.Operation = FileOperation::Commit, .Code = DosError::kAccessDenied, .Name = "B1.SCR"}, "B1.SCR"},
      {{.Operation = FileOperation::Commit, .Code = DosError::kWriteFault, .Name = "B1.BBS"}, "B1.BBS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Location);
    Machine m;
    // The log has no call, and its line of 200,000 characters must not end the run by itself: the
    // error has to be the one added below.
    m.files.Files["ACT1"] = std::string(20, '-') + "\r\n" + std::string(200000, 'x') + "\r\n";
    m.files.Files["B1.BBS"] = "EARLIER PLAIN";
    m.files.Files["B1.SCR"] = "EARLIER COLOUR";
    m.faulty.Add(c.Fault);
    try {
      m.Run("/today");
      // Unlike FAIL, this does not leave the function, so the earlier bulletins are still checked
      // and the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(c.Fault.Code, e.Code());
      EXPECT_EQ(c.Location, e.Location());
    }
    EXPECT_EQ("EARLIER PLAIN", m.files.Files["B1.BBS"]);
    EXPECT_EQ("EARLIER COLOUR", m.files.Files["B1.SCR"]);
  }
}

TEST(RunDriver, WebPageAndDataComeWithTheBulletinsOfEveryNode) {
  Machine m;
  m.files.Files["ACT1"] =
      std::string(20, '-') + "\r\n10:00 ANN [1] - ROME at 2400 baud on Tue 03-14-95\r\n10:05 Signed off NORMALLY\r\n";
  m.files.Files["ACT2"] = "";
  // The directory has to be there beforehand: a run does not make it, as "/missing" in the next
  // test shows.
  m.files.Directories.insert("C:\\WWW");
  EXPECT_EQ(0, m.Run("", "/www"));
  const std::string& page = m.files.Files["/www/index.html"];
  EXPECT_NE(std::string::npos,
            page.find("<tr><th scope=\"row\">ANN</th><td></td><td>ROME</td><td>2400</td><td>10:00</td>"));
  EXPECT_NE(std::string::npos, page.find("<h2 id=\"node-2\">Node 2</h2>\n<p class=\"none\">No calls found yesterday"));
  // The counts start at hour 0, so the call at 10:00 is the 1 after ten zeros.
  EXPECT_NE(std::string::npos, m.files.Files["/www/korvalt.json"].find("\"callsByHour\":[0,0,0,0,0,0,0,0,0,0,1,0,"));
}

// Web files that cannot be written leave the bulletins in place; the run ends
// with the web file's error. A bulletin that fails leaves the earlier web files.
TEST(RunDriver, WebFailuresKeepTheBulletinsAndBulletinFailuresTheWebFiles) {
  Machine m;
  m.files.Files["ACT1"] = "";
  m.files.Files["ACT2"] = "";
  try {
    // The error is thrown at the end and not where it arose, or node 2's bulletins, checked below,
    // would not be there.
    m.Run("/ALL", "/missing");
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(DosError::kPathNotFound, e.Code());
    EXPECT_EQ("/missing/index.html", e.Location());
  }
  EXPECT_EQ(1u, m.files.Files.count("B2.SCR"));

  Machine other;
  other.files.Files["ACT1"] = "";
  other.files.Files["/www/index.html"] = "EARLIER PAGE";
  other.files.Files["/www/korvalt.json"] = "EARLIER DATA";
  // ACT2 is missing, so the run stops before the web files are put in place. The error is that of
  // the log, not one of the web files.
  EXPECT_EQ("2 at ACT2", ErrorOf([&] { other.Run("/ALL", "/www"); }));
  EXPECT_EQ("EARLIER PAGE", other.files.Files["/www/index.html"]);
  EXPECT_EQ("EARLIER DATA", other.files.Files["/www/korvalt.json"]);
}

// With the clock standing still both draws give the same colours, so a draw whose
// Header equals its Border is also what the bulletin shows.
TEST(RunDriver, RandomColoursRedrawnOnceWhenHeaderEqualsBorder) {
  Machine m;
  m.files.Files["C:\\BBS\\KORVALT.CFG"] = "MY BBS\r\n1\r\nACT1\r\nB1\r\nY\r\n";
  m.files.Files["ACT1"] = "";
  bool found = false;
  // Tries the hundredths of one second as seeds until a draw gives Header and Border the same
  // colour, then makes the run at that very time.
  for (std::uint8_t hundredths = 0; hundredths < 100 && !found; ++hundredths) {
    m.clock.Set({1995, 3, 15}, {10, 0, 0, hundredths});
    Settings drawn;
    DrawRandomColours(drawn, m.clock);
    found = drawn.Colours[Header] == drawn.Colours[Border];
    if (!found) continue;
    EXPECT_EQ(0, m.Run(""));
    const std::string& colour = m.files.Files["B1.SCR"];
    // The string turns a colour number into the last digit of its ANSI code, with a filler at 0:
    // colour 5 gives "5" and so 35, colour 3 gives "6" and so 36.
    std::string header = "\x1B[1;3" + std::string(1, "_42615378"[drawn.Colours[Header]]) + ";40m";
    EXPECT_EQ(header, colour.substr(0, header.size()));
    EXPECT_NE(std::string::npos, colour.find("\r\n" + header + std::string(79, '\xC4')));
  }
  // Without a match the checks in the loop would never have run, and the test would pass without
  // testing anything.
  EXPECT_TRUE(found);
}

TEST(RunDriver, SetupWordCaseInsensitiveAndCutToTen) {
  Machine m;
  m.files.Files["ACT1"] = "";
  m.files.Files["ACT2"] = "";
  // The word has 11 characters and loses its last. What remains is not "/SETUP", and an unknown
  // word makes a run over every node, as node 2's file shows.
  EXPECT_EQ(0, m.Run("/SETUPNODES"));  // cut to "/SETUPNODE": a bulletin run
  EXPECT_EQ(1u, m.files.Files.count("B2.SCR"));
}

// A seeded draw, slot by slot in the order of the draw, at 10:00:00.00: Header 7,
// Border 5, the columns 1 1 3 3 1 2 4 1 7, Footer 2, in the ANSI colours 37, 35,
// 34 34 36 36 34 32 31 34 37 and 32.
TEST(RunDriver, RandomColoursOfASeededDrawInEveryPartOfTheBulletin) {
  // The bulletin is compared whole, so a change in the seed or in the order in which the slots are
  // drawn shows up here. The caller has no new-user mark, so the colour of that slot does not
  // appear in the row.
  Machine m;
  m.files.Files["C:\\BBS\\KORVALT.CFG"] = "MY BBS\r\n1\r\nACT1\r\nB1\r\nY\r\n";
  m.files.Files["ACT1"] =
      "--------------------\r\n10:00 ANN LEE [7] - TOWN at 2400 baud on Tue 03-14-95\r\n"
      "10:01 FILE.ZIP downloaded\r\n10:09 ANN LEE Signed off NORMALLY\r\n";
  EXPECT_EQ(0, m.Run(""));
  const std::string rule = std::string("\x1B[1;35;40m").append(79, '\xC4').append("\r\n");
  const std::string doubleRule = std::string("\x1B[1;35;40m").append(79, '\xCD').append("\r\n");
  EXPECT_EQ("\x1B[1;37;40m Korvalt 3.0  Checks Activity On MY BBS\x1B[1;37;40m at 14-3-1995\r\n" + rule +
                "\x1B[1;37;40mName                  From           Bps  On    Off   UL Dl Mess Door LogOff\r\n" +
                doubleRule +
                "\x1B[1;34;40mANN LEE............. \x1B[1;34;40m TOWN          \x1B[1;36;40m 2400\x1B[1;36;40m 10:00 "
                "10:09\x1B[1;34;40m  0\x1B[1;32;40m  1\x1B[1;31;40m    0\x1B[1;34;40m    0\x1B[1;37;40m Norm\r\n" +
                rule +
                "\x1B[1;32;40mStats for Node : 1\r\n"
                "Logins    :   1  TomCat UL - OK :   0  Sysop paged    :   0\r\n"
                "Uploads   :   0  TomCat UL - BAD:   0  DOORS entered  :   0\r\n"
                "Downloads :   1  TomCat DL - OK :   0\r\n"
                "Messages  :   0  TomCat DL - BAD:   0\r\n",
            m.files.Files["B1.SCR"]);
}

}  // namespace
}  // namespace korvalt
