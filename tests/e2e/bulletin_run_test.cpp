// Bulletin runs of the real binary in a scratch directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "e2e/e2e_support.h"

namespace korvalt::e2e {
namespace {

// The line of 80 dashes that stands before each call in the logs. The rule above the totals in a
// plain bulletin has 78, so the two are not interchangeable.
const std::string kSeparator(80, '-');
// Log dates are month-day-year: 03-14-95 is yesterday for the clock below, and 03-15-95 in kAnne
// is today. The login line stands apart from the rest so that a test can put a line of its own
// between them.
const std::string kJohnLogin = "14:02 JOHN SMITH [2] - DALLAS, TX at 9600 baud on Tue 03-14-95\r\n";
const std::string kJohnRest =
    "14:07 FILE.ZIP downloaded\r\n"
    "14:09 1 line message left\r\n"
    "14:12 JOHN SMITH Signed off NORMALLY\r\n";
// One door, one download, one message and a normal sign-off, which give the counts 0 1 1 1 and
// "Norm" in kJohnRow. The 3 in "DOOR #3" is the door's number, not a count.
const std::string kJohn = kJohnLogin + "14:05 Opened DOOR #3\r\n" + kJohnRest;
// One upload and a lost carrier: counts 1 0 0 0 and "DROP" in kAnneRow, with the time of the
// carrier line as the time off.
const std::string kAnne =
    "09:30 ANNE LEE [1] - RENO, NV at 2400 baud on Wed 03-15-95\r\n"
    "09:31 ANNE LEE UPLOADED NEWS.TXT\r\n"
    "09:40 DROPPING CARRIER\r\n";
// One call for each of two days, so the mode of a run decides whether John, Anne or both appear.
const std::string kLog = kSeparator + "\r\n" + kJohn + kSeparator + "\r\n" + kAnne;
const std::string kOnTheFifteenth = "1995-03-15 10:00:00";

const std::string kHead =
    "-------------------------------------------------------------------------------\r\n"
    "Name                  From           Bps  On    Off   Ul Dl Mess Door LogOff\r\n"
    "===============================================================================\r\n";
// The name is filled up with dots to 20 places: "JOHN SMITH" takes 10 letters and 10 dots, "ANNE
// LEE" 8 and 12.
const std::string kJohnRow = "JOHN SMITH..........  DALLAS, TX     9600 14:02 14:12  0  1    1    1 Norm\r\n";
const std::string kAnneRow = "ANNE LEE............  RENO, NV       2400 09:30 09:40  1  0    0    0 DROP\r\n";

// The same in the colour file, with the colours of Config's scheme.
const std::string kEsc = "\x1B";
// Not simply the plain heading with colours: the rules are made of the bytes C4 and CD in place of
// "-" and "=", and the column is headed "UL" where the plain file has "Ul". Both differences are
// expected output.
const std::string kColourHead =
    kEsc + "[1;34;40m" + std::string(79, '\xC4') + "\r\n" + kEsc +
    "[1;36;40mName                  From           Bps  On    Off   UL Dl Mess Door LogOff\r\n" + kEsc + "[1;34;40m" +
    std::string(79, '\xCD') + "\r\n";
// Each column, or pair of times, starts with its own colour sequence. With the sequences taken
// out, what is left is kJohnRow exactly, so a change to a column's width has to be made in both
// constants.
const std::string kJohnColourRow = kEsc + "[1;32;40mJOHN SMITH.......... " + kEsc + "[1;35;40m DALLAS, TX    " + kEsc +
                                   "[1;33;40m 9600" + kEsc + "[1;37;40m 14:02 14:12" + kEsc + "[1;34;40m  0" + kEsc +
                                   "[1;32;40m  1" + kEsc + "[1;36;40m    1" + kEsc + "[1;31;40m    1" + kEsc +
                                   "[1;35;40m Norm\r\n";
const std::string kAnneColourRow = kEsc + "[1;32;40mANNE LEE............ " + kEsc + "[1;35;40m RENO, NV      " + kEsc +
                                   "[1;33;40m 2400" + kEsc + "[1;37;40m 09:30 09:40" + kEsc + "[1;34;40m  1" + kEsc +
                                   "[1;32;40m  0" + kEsc + "[1;36;40m    0" + kEsc + "[1;31;40m    0" + kEsc +
                                   "[1;35;40m DROP\r\n";
// The rule here is 79 wide against 78 in the plain file. The colour set at the end holds for all
// the totals, which is why TotalsLines can serve both files without any colour sequences.
const std::string kColourTotalsStart = kEsc + "[1;34;40m" + std::string(79, '\xC4') + "\r\n" + kEsc + "[1;33;40m";

// The four totals lines after "Stats for Node : 1", in both files alike.
std::string TotalsLines(int logins, int uploads, int downloads, int messages, int doors) {
  // Fills a number to four places: 1 gives "   1" and 12 gives "  12". From 100 on the result
  // would be five wide, so the helper suits counts of one or two digits.
  auto n = [](int value) { return std::string(value < 10 ? "   " : "  ") + std::to_string(value); };
  // The doors come last among the parameters but are printed on the uploads line. The TomCat and
  // sysop counts are fixed at 0, so a log with such events needs its own expected text.
  return "Logins    :" + n(logins) + "  TomCat UL - OK :   0  Sysop paged    :   0\r\n" + "Uploads   :" + n(uploads) +
         "  TomCat UL - BAD:   0  DOORS entered  :" + n(doors) + "\r\n" + "Downloads :" + n(downloads) +
         "  TomCat DL - OK :   0\r\n" + "Messages  :" + n(messages) + "  TomCat DL - BAD:   0\r\n";
}

// One value to a line: board name, node count, a log and a bulletin path for each node, the
// answer, then the colours. The bulletin path has no extension; the run adds .BBS for the plain
// file and .SCR for the colour one.
std::string Config(int nodes, const std::string& answer = "N") {
  std::string cfg = "MY BBS\r\n" + std::to_string(nodes) + "\r\n";
  for (int n = 1; n <= nodes; ++n) cfg += "ACT" + std::to_string(n) + "\r\nBULL" + std::to_string(n) + "\r\n";
  cfg += answer + "\r\n";
  // The PC's colour numbers and the ANSI ones order the colours differently: 1 comes out as 34, 3
  // as 36, 4 as 31 and 6 as 33, while 2, 5 and 7 keep their digit. The colour constants above
  // depend on this list and its order.
  for (int colour : {3, 1, 2, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6}) cfg += std::to_string(colour) + "\r\n";
  return cfg;
}

// A scratch board with ACT1, ACT2 and so on, all holding the same log, and no bulletins yet. A
// test that needs another configuration overwrites KORVALT.CFG before it calls Run.
struct Board {
  explicit Board(int nodes, const std::string& log = kLog) {
    dir.WriteFile("KORVALT.CFG", Config(nodes));
    for (int n = 1; n <= nodes; ++n) dir.WriteFile("ACT" + std::to_string(n), log);
  }
  // The date matters to most expectations here, so a run through this method gets a fixed clock
  // even when the caller names none.
  RunResult Run(std::vector<std::string> args = {}, const std::string& when = kOnTheFifteenth) {
    RunOptions options;
    options.Args = std::move(args);
    options.FakeTime = when;
    return RunKorvalt(dir.Root(), options);
  }
  std::string Plain(int node = 1) { return dir.ReadFile("BULL" + std::to_string(node) + ".BBS"); }
  std::string Colour(int node = 1) { return dir.ReadFile("BULL" + std::to_string(node) + ".SCR"); }

  TempTree dir;
};

// The report: the first line as scripts match it, then, when given, the line that
// explains it in host terms.
void ExpectError(const RunResult& result, int code, const std::string& location, const std::string& explanation = "") {
  // The exit status and the number in the report have to be the same. Both streams are compared
  // whole: an extra line of explanation or any output besides the report fails the test, and
  // without an explanation the first line has to stand alone.
  EXPECT_EQ(code, result.ExitCode);
  std::string report = "Runtime error " + std::to_string(code) + " at " + location + ".\n";
  if (!explanation.empty()) report += "korvalt: " + explanation + "\n";
  EXPECT_EQ(report, result.Stderr);
  EXPECT_EQ("", result.Stdout);
}

TEST(BulletinRun, DefaultRunReportsYesterdayByteForByte) {
  Board board(1);
  RunResult result = board.Run();
  EXPECT_EQ(0, result.ExitCode) << result.Stderr;
  EXPECT_EQ("", result.Stderr);
  EXPECT_EQ("", result.Stdout);
  // The totals are written out here, while the colour file below is compared with TotalsLines, so
  // the helper's layout is itself held against a literal text.
  EXPECT_EQ(" Korvalt 3.0  Checks Activity On MY BBS at 14-3-1995\r\n" + kHead + kJohnRow +
                "------------------------------------------------------------------------------\r\n"
                "Stats for Node : 1\r\n"
                "Logins    :   1  TomCat UL - OK :   0  Sysop paged    :   0\r\n"
                "Uploads   :   0  TomCat UL - BAD:   0  DOORS entered  :   1\r\n"
                "Downloads :   1  TomCat DL - OK :   0\r\n"
                "Messages  :   1  TomCat DL - BAD:   0\r\n",
            board.Plain());
  // The title's colour sequence is sent a second time before " at", although the colour stays the
  // same.
  EXPECT_EQ(kEsc + "[1;36;40m Korvalt 3.0  Checks Activity On MY BBS" + kEsc + "[1;36;40m at 14-3-1995\r\n" +
                kColourHead + kJohnColourRow + kColourTotalsStart + "Stats for Node : 1\r\n" +
                TotalsLines(1, 0, 1, 1, 1),
            board.Colour());
  // The full list of names, so a temporary file left behind would fail the test too.
  EXPECT_EQ((std::vector<std::string>{"ACT1", "BULL1.BBS", "BULL1.SCR", "KORVALT.CFG"}), board.dir.Names());
}

TEST(BulletinRun, ModeWords) {
  struct Case {
    std::vector<std::string> Args;
    std::string TitleEnd;
    // Kept apart from TitleEnd for the sake of /ALL, where the plain title ends in " Complete log"
    // and the colour one in " - Complete log".
    std::string ColourTitleEnd;
    std::string Rows;
    std::string ColourRows;
    std::string Totals;
  };
  const std::string yesterday = " at 14-3-1995";
  const std::string johnTotals = TotalsLines(1, 0, 1, 1, 1);
  // The mode words count in any case, and a second argument changes nothing. A word that is no
  // mode falls back to yesterday, and so does "/SETUPNODES", which merely begins like "/SETUP".
  // For /ALL the totals are the sums of both calls: 2 logins, 1 upload, 1 download, 1 message, 1
  // door.
  const Case cases[] = {
      {{}, yesterday, yesterday, kJohnRow, kJohnColourRow, johnTotals},
      {{"/today"}, " - so far today", " - so far today", kAnneRow, kAnneColourRow, TotalsLines(1, 1, 0, 0, 0)},
      {{"/Today", "ignored"},
       " - so far today",
       " - so far today",
       kAnneRow,
       kAnneColourRow,
       TotalsLines(1, 1, 0, 0, 0)},
      {{"/ALL"},
       " Complete log",
       " - Complete log",
       kJohnRow + kAnneRow,
       kJohnColourRow + kAnneColourRow,
       TotalsLines(2, 1, 1, 1, 1)},
      {{"XYZ"}, yesterday, yesterday, kJohnRow, kJohnColourRow, johnTotals},
      {{"/SETUPNODES"}, yesterday, yesterday, kJohnRow, kJohnColourRow, johnTotals},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args.empty() ? "(none)" : c.Args[0]);
    // A new board for each case, so no bulletin of an earlier mode can pass for this one's.
    Board board(1);
    RunResult result = board.Run(c.Args);
    EXPECT_EQ(0, result.ExitCode) << result.Stderr;
    EXPECT_EQ(" Korvalt 3.0  Checks Activity On MY BBS" + c.TitleEnd + "\r\n" + kHead + c.Rows + std::string(78, '-') +
                  "\r\nStats for Node : 1\r\n" + c.Totals,
              board.Plain());
    EXPECT_EQ(kEsc + "[1;36;40m Korvalt 3.0  Checks Activity On MY BBS" + kEsc + "[1;36;40m" + c.ColourTitleEnd +
                  "\r\n" + kColourHead + c.ColourRows + kColourTotalsStart + "Stats for Node : 1\r\n" + c.Totals,
              board.Colour());
  }
}

// "/setup" in any case starts the dialogue, not a bulletin run: with no input it
// stops at the first key it waits for, and nothing is written.
TEST(BulletinRun, SetupWordStartsTheDialogueInstead) {
  Board board(1);
  // Kept to show that a dialogue cut short leaves the configuration as it was.
  std::string config = board.dir.ReadFile("KORVALT.CFG");
  ExpectError(board.Run({"/setup"}), 100, "CON",
              "the input ended while setup waited for a key: setup needs a terminal, or a script of its answers on "
              "standard input (see SETUP in korvalt(1))");
  EXPECT_EQ(config, board.dir.ReadFile("KORVALT.CFG"));
  EXPECT_EQ((std::vector<std::string>{"ACT1", "KORVALT.CFG"}), board.dir.Names());
}

TEST(BulletinRun, NoCallsLineByMode) {
  // An unknown word such as "/NOTHING" selects yesterday's calls like no word at all, but with no
  // calls to show it gets no line saying so.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "No calls found yesterday to this node\r\n"},
      {{"/TODAY"}, "No calls so far today to this node\r\n"},
      {{"/ALL"}, "No calls at all to this node\r\n"},
      {{"/NOTHING"}, ""},
  };
  for (const auto& [args, line] : cases) {
    Board board(1, "");
    RunResult result = board.Run(args);
    EXPECT_EQ(0, result.ExitCode) << result.Stderr;
    std::string plain = board.Plain();
    // The title differs by mode and is tested elsewhere, so it is cut off up to and including its
    // line end. The comparison covers everything after it, which also shows that a node without
    // calls gets no rule and no totals.
    EXPECT_EQ(kHead + line, plain.substr(plain.find("\r\n") + 2));
    std::string colour = board.Colour();
    // The colour sequence belongs to the line: where there is no line, the file ends with the
    // heading.
    EXPECT_EQ(kColourHead + (line.empty() ? "" : kEsc + "[1;33;40m" + line), colour.substr(colour.find("\r\n") + 2));
  }
}

TEST(BulletinRun, ThreeNodesAndTodayOnlyNodeOne) {
  {
    Board board(3);
    EXPECT_EQ(0, board.Run().ExitCode);
    for (int node = 1; node <= 3; ++node) {
      EXPECT_NE(std::string::npos, board.Plain(node).find("Stats for Node : " + std::to_string(node) + "\r\n"));
    }
  }
  Board board(3);
  EXPECT_EQ(0, board.Run({"/TODAY"}).ExitCode);
  // ACT2 and ACT3 are there to be read, yet /TODAY leaves no bulletins for them. This needs a
  // board of its own, since the default run above has written all three pairs.
  EXPECT_EQ((std::vector<std::string>{"ACT1", "ACT2", "ACT3", "BULL1.BBS", "BULL1.SCR", "KORVALT.CFG"}),
            board.dir.Names());
}

TEST(BulletinRun, OneDayLaterLeapDay) {
  // The call is dated 29 February 1996. Counting one day back from 1 March has to arrive there; a
  // February of 28 days would give the wrong title and miss the call.
  Board board(1, kSeparator + "\r\n10:00 LEAP [1] - X at 2400 baud on Tue 02-29-96\r\n10:01 DROPPING CARRIER\r\n");
  EXPECT_EQ(0, board.Run({}, "1996-03-01 03:00:00").ExitCode);
  EXPECT_NE(std::string::npos, board.Plain().find(" at 29-2-1996\r\n"));
  // The dots are the filling of the name column, so this finds the row of the call and not just
  // the name.
  EXPECT_NE(std::string::npos, board.Plain().find("LEAP....."));
}

TEST(BulletinRun, MissingConfigIsError2AndCreatesNothing) {
  // A bare directory rather than a Board, whose constructor would write the configuration.
  TempTree dir;
  RunResult result = RunKorvalt(dir.Root());
  // Path puts the directory in front of whatever it is given, so the file name and the rest of the
  // message are passed as one string.
  ExpectError(result, 2, "C:\\KORVALT.CFG", dir.Path("KORVALT.CFG: No such file or directory"));
  EXPECT_TRUE(dir.Names().empty());
}

TEST(BulletinRun, MissingLogOfNodeTwoKeepsNodeOneAndTheEarlierBulletin) {
  Board board(2);
  std::filesystem::remove(board.dir.Path("ACT2"));
  // Earlier bulletins for node 2 show the order of work: its log has to be opened before its
  // bulletins are replaced, or they would be lost to a run that cannot write new ones.
  board.dir.WriteFile("BULL2.BBS", "EARLIER PLAIN");
  board.dir.WriteFile("BULL2.SCR", "EARLIER COLOUR");
  ExpectError(board.Run(), 2, "ACT2", board.dir.Path("ACT2: No such file or directory"));
  // This is the last line of the totals, so node 1's bulletin was finished before the run stopped
  // at node 2.
  EXPECT_NE(std::string::npos, board.Plain(1).find("Messages  :   1  TomCat DL - BAD:   0\r\n"));
  EXPECT_EQ("EARLIER PLAIN", board.Plain(2));
  EXPECT_EQ("EARLIER COLOUR", board.Colour(2));
  EXPECT_EQ((std::vector<std::string>{"ACT1", "BULL1.BBS", "BULL1.SCR", "BULL2.BBS", "BULL2.SCR", "KORVALT.CFG"}),
            board.dir.Names());
}

// The second line names the host file, the line and the text that is no number.
TEST(BulletinRun, BadNumberLineIsError106) {
  struct Case {
    std::string Config;
    std::string Explanation;  // after the host path
  };
  const Case cases[] = {
      {"MY BBS\r\none\r\nACT1\r\nBULL1\r\nN\r\n", ", line 2: 'one' is not a number"},
      {"MY BBS\r\n1\r\nACT1\r\nBULL1\r\nN\r\n3\r\n\r\n  \r\n1\r\nblue green\r\n", ", line 10: 'blue' is not a number"},
      {"MY BBS\n\n\n 0x2\n", ", line 4: '0x2' is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Config);
    Board board(1);
    board.dir.WriteFile("KORVALT.CFG", c.Config);
    ExpectError(board.Run(), 106, "C:\\KORVALT.CFG", board.dir.Path("KORVALT.CFG") + c.Explanation);
    EXPECT_FALSE(Exists(board.dir.Path("BULL1.BBS")));
  }
}

// A KORVALT_DRIVES entry that is not LETTER=/DIRECTORY stops any run before it
// touches the board, with one line that quotes the entry and shows the form.
TEST(BulletinRun, AMalformedDriveTableStopsBeforeAnything) {
  struct Case {
    std::string Setting;
    // The entry the message has to quote, which is not always the whole setting.
    std::string Entry;
    std::vector<std::string> Args;
  };
  // In turn: no "=", a colon after the letter, no letter, a directory that does not start with
  // "/", a space used as a separator, and a bad third entry after two good ones. A space separates
  // nothing, so the fifth setting is one entry and quoted whole. The arguments vary to show that a
  // check, setup and a bulletin run all stop alike.
  const Case cases[] = {
      {"C:/srv/bbs", "C:/srv/bbs", {}},     {"C:=/srv/bbs", "C:=/srv/bbs", {"--check"}},
      {"/srv/bbs", "/srv/bbs", {"/SETUP"}}, {"C=srv/bbs", "C=srv/bbs", {"/ALL"}},
      {"C=@ D=/mnt", "C=@ D=/mnt", {}},     {"C=@;D=/mnt;E:/cdrom", "E:/cdrom", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Setting);
    Board board(1);
    board.dir.WriteFile("BULL1.BBS", "EARLIER PLAIN");
    // Puts the board's directory in place of the first "@"; no setting here has a second. The
    // expected entry goes through it too, because the message quotes what the run was given.
    auto onBoard = [&](std::string text) {
      if (std::size_t at = text.find('@'); at != std::string::npos) text.replace(at, 1, board.dir.Root());
      return text;
    };
    RunOptions options;
    options.Args = c.Args;
    options.ExtraEnv = {"KORVALT_DRIVES=" + onBoard(c.Setting)};
    RunResult result = RunKorvalt(board.dir.Root(), options);
    EXPECT_EQ(78, result.ExitCode);
    EXPECT_EQ("korvalt: KORVALT_DRIVES entry '" + onBoard(c.Entry) +
                  "' is not LETTER=/DIRECTORY; entries are separated by ';', as in "
                  "KORVALT_DRIVES='C=/srv/bbs;D=/mnt/cdrom'\n",
              result.Stderr);
    EXPECT_EQ("", result.Stdout);
    // The earlier bulletin and the list of names below show that neither a bulletin nor anything
    // else was written.
    EXPECT_EQ("EARLIER PLAIN", board.Plain());
    EXPECT_EQ((std::vector<std::string>{"ACT1", "BULL1.BBS", "KORVALT.CFG"}), board.dir.Names());
  }
}

// A name holding a NUL opens nothing (neither the name up to the NUL nor what a
// ".." after it would leave) and is reported whole.
TEST(BulletinRun, ALogPathHoldingANulIsReportedWholeAndOpensNothing) {
  // The lengths are given because a literal turned into a string without one would end at its
  // first NUL: 4 + 1 + 4 = 9 and 1 + 1 + 9 = 11 bytes. ACT1 does exist on the board, so a name cut
  // at the NUL, or one shortened by its "..", would open it and the run would wrongly succeed.
  for (const std::string& logPath : {std::string("ACT1\0.OLD", 9), std::string("X\0Y\\..\\ACT1", 11)}) {
    Board board(1);
    std::string config = Config(1);
    board.dir.WriteFile("KORVALT.CFG", config.replace(config.find("ACT1"), 4, logPath));
    // The location is compared as a string with its NUL inside, so a report that broke off there
    // would not match.
    ExpectError(board.Run(), 3, logPath, "the name holds a NUL byte, which no host path can");
    EXPECT_FALSE(Exists(board.dir.Path("BULL1.BBS")));
  }
}

TEST(BulletinRun, NodeCountZeroCreatesNothing) {
  TempTree dir;
  // With no nodes there are no path lines, and the answer follows the count directly. Such a run
  // does nothing and counts as a success.
  dir.WriteFile("KORVALT.CFG", "MY BBS\r\n0\r\nN\r\n");
  RunResult result = RunKorvalt(dir.Root());
  EXPECT_EQ(0, result.ExitCode) << result.Stderr;
  EXPECT_EQ((std::vector<std::string>{"KORVALT.CFG"}), dir.Names());
}

TEST(BulletinRun, FileErrorsKeepTheirDosCodes) {
  {
    Board board(1);
    std::filesystem::remove(board.dir.Path("ACT1"));
    // The name exists but is a directory, which gives code 5; a log that is missing altogether
    // gives 2.
    std::filesystem::create_directory(board.dir.Path("ACT1"));
    ExpectError(board.Run(), 5, "ACT1", board.dir.Path("ACT1: Is a directory"));
    EXPECT_FALSE(Exists(board.dir.Path("BULL1.BBS")));
  }
  {
    Board board(1);
    // The bulletin's directory is missing, which is code 3. The host's reason is the same "No such
    // file or directory" as for a missing log, so the code cannot be taken from the host's error
    // alone.
    board.dir.WriteFile("KORVALT.CFG", "MY BBS\r\n1\r\nACT1\r\nNODIR\\BULL1\r\nN\r\n");
    ExpectError(board.Run(), 3, "NODIR\\BULL1.BBS", board.dir.Path("NODIR/BULL1.BBS: No such file or directory"));
  }
}

// What the second line of the report says where the first line alone left the
// sysop guessing: a directory in a file's place, a drive mapped nowhere, and a
// KORVALT.CFG whose node has an empty path (which names no file at all).
TEST(BulletinRun, TheReportExplainsInHostTerms) {
  struct Case {
    std::string Name;
    std::string Config;  // KORVALT.CFG
    int Code;
    std::string Location;
    std::string Explanation;  // after "korvalt: "; "@" stands for the board's directory
  };
  // An empty path leaves no file name to report, so the location is the configuration itself. A
  // blank log line gives code 2. When the file ends after the count, both paths are missing, and
  // the report is about the bulletin path with code 3.
  const Case cases[] = {
      {"a directory as bulletin", "MY BBS\r\n1\r\nACT1\r\nSUB\r\nN\r\n", 5, "SUB.BBS", "@/SUB.BBS: Is a directory"},
      {"an unmapped drive", "MY BBS\r\n1\r\nQ:\\ACT1\r\nBULL1\r\nN\r\n", 3, "Q:\\ACT1",
       "drive Q: is no host directory (KORVALT_DRIVES)"},
      {"no activity log", "MY BBS\r\n1\r\n\r\nBULL1\r\nN\r\n", 2, "C:\\KORVALT.CFG",
       "KORVALT.CFG gives node 1 no activity log"},
      {"two lines only", "MY BBS\r\n1\r\n", 3, "C:\\KORVALT.CFG", "KORVALT.CFG gives node 1 no bulletin path"},
      {"no bulletin path", "MY BBS\r\n2\r\nACT1\r\nBULL1\r\nACT1\r\n\r\nN\r\n", 3, "C:\\KORVALT.CFG",
       "KORVALT.CFG gives node 2 no bulletin path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Board board(1);
    board.dir.WriteFile("KORVALT.CFG", c.Config);
    // Made for every case, though just the first one has SUB as its bulletin path and runs into
    // the directory.
    board.dir.MakeDirectory("SUB.BBS");
    std::string explanation = c.Explanation;
    // front() needs at least one character, so every case has to have an explanation.
    if (explanation.front() == '@') explanation = board.dir.Root() + explanation.substr(1);
    ExpectError(board.Run(), c.Code, c.Location, explanation);
    // An empty bulletin path with the extensions added would give files called .BBS and .SCR.
    EXPECT_EQ(std::string::npos, board.dir.Listing("").find(".BBS\n.SCR")) << "no nameless bulletin";
  }
}

// Awkward logs: each gives the rows and totals shown, and nothing breaks.
TEST(BulletinRun, AwkwardLogs) {
  // The lines of kJohn with CR alone as the line end; row and totals must not depend on it.
  const std::string crOnly = kSeparator + "\r" + "14:02 JOHN SMITH [2] - DALLAS, TX at 9600 baud on Tue 03-14-95\r" +
                             "14:05 Opened DOOR #3\r14:07 FILE.ZIP downloaded\r14:09 1 line message left\r" +
                             "14:12 JOHN SMITH Signed off NORMALLY\r";
  // LF, CR, CRLF and LF CR within one call, and no line end after the sign-off. The expected row
  // has 14:12 and "Norm", so the unfinished last line has to be read as well.
  const std::string mixed = kSeparator + "\n" + "14:02 JOHN SMITH [2] - DALLAS, TX at 9600 baud on Tue 03-14-95\r" +
                            "14:05 Opened DOOR #3\r\n14:07 FILE.ZIP downloaded\n\r14:09 1 line message left\n" +
                            "14:12 JOHN SMITH Signed off NORMALLY";
  const std::string exampleTotals =
      "Logins    :   1  TomCat UL - OK :   0  Sysop paged    :   0\r\n"
      "Uploads   :   0  TomCat UL - BAD:   0  DOORS entered  :   1\r\n";
  struct Case {
    std::string Name;
    std::string Log;
    // Searched for anywhere in the bulletin. Where a row is followed by "-", the rule has to come
    // straight after it, so a second row would fail the test.
    std::string Expected;  // found in the plain bulletin
  };
  // The long line's text before the "#" signs is 29 + 46 + 25 = 100 characters, so the date just
  // fits and the signs are cut off. The door is still counted in the NUL case, where "Opened" is
  // replaced by two NULs. The line without an end is the login followed by 5 MiB of "x". In the
  // last case no name can be found, and the name column is all dots.
  const Case cases[] = {
      {"CR only", crOnly, kJohnRow + "-"},
      {"mixed line ends", mixed, kJohnRow + "-"},
      {"mixed totals", mixed, exampleTotals},
      {"Ctrl-Z ends the log", kSeparator + "\r\n" + kJohn + "\x1A" + kSeparator + "\r\n" + kJohn, kJohnRow + "-----"},
      {"Ctrl-Z totals", kSeparator + "\r\n" + kJohn + "\x1A" + kSeparator + "\r\n" + kJohn, exampleTotals},
      {"NUL bytes", kSeparator + "\r\n" + kJohnLogin + std::string("14:05 \0\0 DOOR #3\r\n", 19) + kJohnRest,
       kJohnRow + "-----"},
      {"long line cut to 100",
       kSeparator + "\r\n14:02 LONG [1] - FAR AWAY at " + std::string(46, ' ') + "9600 baud on Tue 03-14-95" +
           std::string(200, '#') + "\r\n14:12 Signed off NORMALLY\r\n",
       "LONG................  FAR AWAY       9600 14:02 14:12"},
      {"no line end at all", kSeparator + "\r\n" + kJohnLogin + std::string(5 << 20, 'x'), "Logins    :   1"},
      {"missing markers", kSeparator + "\r\n03-14-95\r\nSigned off NORMALLY\r\n", "...................."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Board board(1, c.Log);
    RunResult result = board.Run();
    EXPECT_EQ(0, result.ExitCode) << result.Stderr;
    EXPECT_NE(std::string::npos, board.Plain().find(c.Expected)) << board.Plain();
  }
}

// A FIFO at path that a thread of its own fills with bytes while a run reads it.
class FifoFeeder {
 public:
  // The FIFO has to exist before the constructor returns, because the run started next opens it by
  // name. The path must be free: mkfifo fails on an existing one.
  FifoFeeder(std::string path, std::string bytes) : path_(std::move(path)) {
    if (mkfifo(path_.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
    writer_ = std::thread([this, bytes = std::move(bytes)] {
      sigset_t pipeSignal;
      sigemptyset(&pipeSignal);
      sigaddset(&pipeSignal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);  // a reader that stops early gives EPIPE here
      // Opening for writing waits here until some reader opens the FIFO, possibly for ever if the
      // run does not. The destructor deals with that.
      int fd = open(path_.c_str(), O_WRONLY);
      // A pipe may take fewer bytes than offered, so put moves on by what was written. A failed
      // open skips the loop, and an error such as EPIPE ends it.
      for (std::size_t put = 0; fd >= 0 && put < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + put, bytes.size() - put);
        if (n <= 0) break;
        put += static_cast<std::size_t>(n);
      }
      if (fd >= 0) close(fd);
      // The thread's last act, after the descriptor is closed: the destructor takes it as the sign
      // that nothing can block any more.
      done_ = true;
    });
  }
  // After the run: a writer still waiting for a reader is let go.
  ~FifoFeeder() {
    while (!done_) {
      // Opening a FIFO for reading without blocking succeeds even with no writer, and it releases
      // a writer waiting in open. Once this reader is closed, the writer's next write fails and
      // its loop ends. The steps repeat until done_ is set, as one try may come before the thread
      // has reached its open.
      int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
      if (reader >= 0) close(reader);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A std::thread destroyed while still joinable would end the whole program.
    writer_.join();
  }
  // The thread holds a pointer to this object, so the object must stay where it is.
  FifoFeeder(const FifoFeeder&) = delete;
  FifoFeeder& operator=(const FifoFeeder&) = delete;

 private:
  std::string path_;
  // Set by the writer's thread and polled by the destructor's, hence atomic.
  std::atomic<bool> done_ = false;
  std::thread writer_;
};

// A log of more than one buffer whose Ctrl-Z falls near the end of the first, with
// a call after it: read from a regular file and through a FIFO (which hands it over
// in other pieces), the bulletins are the same bytes, and the call after the Ctrl-Z
// is not in them.
TEST(BulletinRun, CtrlZEndsALogAlikeFromAFileAndThroughAFifo) {
  std::string log;
  // 1310 lines of 100 bytes and the 68 below make 131068, the offset of the Ctrl-Z. With the three
  // bytes after it the log reaches 131072, 128 KiB exactly, and the separator of the later call
  // starts on that boundary.
  for (int line = 0; line < 1310; ++line) log += std::string(98, 'z') + "\r\n";
  log += std::string(68, 'y') + "\x1A\n\r\n" + kSeparator + "\r\n" + kJohn;
  Board fromFile(1, log);
  EXPECT_EQ(0, fromFile.Run({"/ALL"}).ExitCode);
  Board throughFifo(1);
  // The constructor has put an ordinary log there, and mkfifo needs the name free.
  std::filesystem::remove(throughFifo.dir.Path("ACT1"));
  {
    // The inner block ends the feeder, and with it the thread, before the bulletins are compared.
    FifoFeeder feeder(throughFifo.dir.Path("ACT1"), log);
    EXPECT_EQ(0, throughFifo.Run({"/ALL"}).ExitCode);
  }
  std::string plain = fromFile.Plain();
  // John's call stands behind the Ctrl-Z, so even /ALL has to find no call.
  EXPECT_EQ(kHead + "No calls at all to this node\r\n", plain.substr(plain.find("\r\n") + 2));
  EXPECT_EQ(throughFifo.Plain(), plain);
  EXPECT_EQ(throughFifo.Colour(), fromFile.Colour());
}

// A log above 8 MiB is scanned in parts where processors are free: on all of them
// and on one the bulletins are the same bytes, in each mode, with calls on three
// days and every other one without a sign-off before the next separator.
TEST(BulletinRun, ALargeLogGivesTheSameBulletinsOnOneProcessorAndOnAll) {
  // The processors this process may use can be fewer than the machine has. With a single one both
  // runs would be alike and the comparison would prove nothing.
  cpu_set_t allowed;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof allowed, &allowed));
  if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one processor: every run is on one thread";
  std::string log;
  // Goes on until the log has 9 MiB, safely above the 8 MiB at which it is scanned in parts.
  for (int call = 0; log.size() < (std::size_t{9} << 20); ++call) {
    // The days 13, 14 and 15 take turns, so with the clock at the 15th each of the three modes has
    // calls to report and the two shorter ones have calls to leave out.
    std::string day = std::to_string(13 + call % 3);
    log += kSeparator + "\r\n12:00 USER " + std::to_string(call % 97) + " [1] - TOWN at 2400 baud 03-" + day +
           "-95\r\n12:01 FILE.ZIP downloaded\r\n";
    if (call % 5 == 0) log += "12:02 New user\r\n";
    // Calls with an even number have no sign-off and end at the next separator. Where a part of
    // the log begins inside such a call, its lines still have to be counted for the right caller.
    if (call % 2 != 0) log += "12:09 Signed off NORMALLY\r\n";
  }
  for (const char* mode : {"/ALL", "", "/TODAY"}) {
    SCOPED_TRACE(std::string("mode ") + mode);
    std::vector<std::string> args;
    // The empty mode means no argument at all, not an empty one.
    if (*mode != '\0') args.push_back(mode);
    std::string plain[2], colour[2];
    // The flag is also the index: 0 holds the bulletins made on all processors, 1 those made on
    // one.
    for (bool oneProcessor : {false, true}) {
      Board board(1, log);
      RunOptions options;
      options.Args = args;
      options.FakeTime = kOnTheFifteenth;
      options.OneProcessor = oneProcessor;
      ASSERT_EQ(0, RunKorvalt(board.dir.Root(), options).ExitCode);
      plain[oneProcessor] = board.Plain();
      colour[oneProcessor] = board.Colour();
    }
    // Two bulletins without rows would be equal as well; the size makes sure there is something to
    // compare.
    EXPECT_GT(plain[0].size(), 10000u);
    // Compared inside EXPECT_TRUE so that a difference does not print both large texts.
    EXPECT_TRUE(plain[0] == plain[1]);
    EXPECT_TRUE(colour[0] == colour[1]);
  }
}

// A log that would never end is not read: a device is refused, and a FIFO that no
// writer opens is given up after the wait bound. The earlier bulletins stay.
TEST(BulletinRun, ALogThatWouldNeverEndIsRefusedOrGivenUp) {
  struct Case {
    std::string Name;
    // Puts the awkward thing at the log's path, which has to be free when it is called.
    std::function<void(const std::string& log)> Make;
    int Code;
    std::string Reason;
  };
  // The device is reached through a symbolic link, so it is the link's target that is judged. The
  // wait of 1 second in the second reason is the setting passed in below.
  const Case cases[] = {
      {"a device", [](const std::string& log) { std::filesystem::create_symlink("/dev/zero", log); }, 5,
       "neither a regular file nor a FIFO"},
      {"a FIFO without a writer", [](const std::string& log) { mkfifo(log.c_str(), 0644); }, 100,
       "nothing came through the FIFO for 1 second (KORVALT_LOCK_WAIT)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Board board(1);
    board.dir.WriteFile("BULL1.BBS", "old plain\r\n");
    // Neither a link nor a FIFO can be made over the log the constructor wrote.
    std::filesystem::remove(board.dir.Path("ACT1"));
    c.Make(board.dir.Path("ACT1"));
    RunOptions options;
    options.ExtraEnv = {"KORVALT_LOCK_WAIT=1"};
    options.TimeLimitSeconds = 30;  // a run that reads for ever is killed (137)
    ExpectError(RunKorvalt(board.dir.Root(), options), c.Code, "ACT1", board.dir.Path("ACT1: ") + c.Reason);
    EXPECT_EQ("old plain\r\n", board.Plain());
  }
}

TEST(BulletinRun, ConfigThatEndsEarlyOrHoldsGarbage) {
  {
    Board board(1);
    // The file ends after the node's paths, without an answer or colours. That is no error: the
    // run succeeds, and the colour file holds no colour sequence at all.
    board.dir.WriteFile("KORVALT.CFG", "MY BBS\r\n1\r\nACT1\r\nBULL1\r\n");
    EXPECT_EQ(0, board.Run().ExitCode);
    EXPECT_EQ(std::string::npos, board.Colour().find('\x1B'));
  }
  {
    Board board(1);
    // The length keeps the NUL in the first line, which is the board's name and may hold any of
    // these bytes. The second line has to be a number. The control bytes before "junk" are passed
    // over like blanks, so the message quotes the word alone.
    board.dir.WriteFile("KORVALT.CFG", std::string("\xFF\xFE\0garbage\r\n\x01\x02junk\r\n", 19));
    ExpectError(board.Run(), 106, "C:\\KORVALT.CFG", board.dir.Path("KORVALT.CFG, line 2: 'junk' is not a number"));
  }
}

TEST(BulletinRun, RandomColoursAreDrawnFromOneToSeven) {
  Board board(1);
  // The answer "Y" asks for random colours even though the configuration still lists fixed ones.
  board.dir.WriteFile("KORVALT.CFG", Config(1, "Y"));
  EXPECT_EQ(0, board.Run().ExitCode);
  std::string colour = board.Colour();
  // The colours differ from run to run, so no fixed text can be expected. Colour 0 would appear as
  // 30, which on the background 40 is what must not be drawn; the next line makes sure that
  // colours were written at all.
  EXPECT_EQ(std::string::npos, colour.find("[1;30;40m"));
  EXPECT_NE(std::string::npos, colour.find("\x1B[1;3"));
}

}  // namespace
}  // namespace korvalt::e2e
