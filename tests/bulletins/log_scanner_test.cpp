/*
 * Feeds lines of a caller log to the scanner and checks the state left behind, the rows handed out
 * and the totals of the node. A separator line makes the scanner expect a date line, a date that
 * passes the period opens a call, event lines count into both the call and the totals, and a
 * sign-off hands out one row. Scan holds the scanner together with the Recorder that listens to
 * it, and Summary turns rows and totals into text, so one comparison covers all their fields.
 * State carries over from line to line, so the order of the lines in each test is part of what it
 * checks.
 */
#include "bulletins/log_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "scan_summary.h"

namespace korvalt {
namespace {

// Exactly twenty dashes, the shortest run that counts as a separator.
constexpr std::string_view kSeparator = "--------------------";
// Its date is the day before the default today of Scan, 03-15-95, so the call opens in the
// Yesterday mode as well as in All.
constexpr std::string_view kLogin = "14:02 JOHN SMITH [2] - DALLAS, TX at 9600 baud on Tue 03-14-95";
// The first five characters become the sign-off time, which is why rows closed with this line show
// 14:12.
constexpr std::string_view kSignOff = "14:12 JOHN SMITH Signed off NORMALLY";

// Keeps what the scanner reports, in the order of the reports, for comparison after the scan.
struct Recorder final : ScanListener {
  void ShowDateProgress(std::int16_t day, std::int16_t month, std::int16_t year) override {
    // Day first and without leading zeros, unlike the log's own order: 03-14-95 is noted as
    // 14-3-95.
    Dates.push_back(std::to_string(day) + "-" + std::to_string(month) + "-" + std::to_string(year));
  }
  // Stores a copy, because the scanner goes on using its one call record: the counts are cleared
  // after a sign-off and the next login fills the fields again.
  void WriteCallerRow(const CallRecord& call) override { Rows.push_back(call); }

  std::vector<std::string> Dates;
  std::vector<CallRecord> Rows;
};

// One scanner at the start of a node. A test may call Lines repeatedly; the scanner is not reset
// in between, so an open call or an awaited date line carries on into the next batch.
struct Scan {
  explicit Scan(RunMode mode = RunMode::All, CalendarDate today = {1995, 3, 15}) {
    // The period has to be in place before the first date line, since that line is tested against
    // it to decide whether a call opens.
    scanner.Period = MakeReportPeriod(mode, today);
    BeginNode(scanner);
  }
  Scan& Lines(const std::vector<std::string_view>& lines) {
    for (std::string_view line : lines) ScanLine(scanner, line, recorder);
    return *this;
  }
  // Row text is name, new-user mark, place, speed, time on, time off, then uploads, downloads,
  // messages and doors, then the sign-off code. A blank mark shows as a single space between two
  // bars.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const CallRecord& call : recorder.Rows) rows.push_back(Summary(call));
    return rows;
  }
  // Totals text is logins, uploads, downloads, messages, sysop pages and doors, then after T the
  // Tomcat uploads and downloads, each as successful/unsuccessful.
  std::string Totals() const { return Summary(scanner.Totals); }

  LogScanner scanner;
  Recorder recorder;
};

TEST(LogScanner, WorkedExampleGivesOneRowAndTotals) {
  Scan scan(RunMode::Yesterday);
  scan.Lines(
      {kSeparator, kLogin, "14:05 Opened DOOR #3", "14:07 FILE.ZIP downloaded", "14:09 1 line message left", kSignOff});
  // The place keeps the blank that follows the dash of the login line, hence the space before
  // DALLAS.
  EXPECT_EQ(std::vector<std::string>{"JOHN SMITH| | DALLAS, TX|9600|14:02|14:12|0 1 1 1|Norm"}, scan.Rows());
  EXPECT_EQ("1 0 1 1 0 1 T0/0 0/0", scan.Totals());
  EXPECT_EQ(std::vector<std::string>{"14-3-95"}, scan.recorder.Dates);
  // The sign-off closes the call, so lines after it would count for nothing until another call
  // opens.
  EXPECT_FALSE(scan.scanner.InCall);
}

// One event line inside a call: its effect on the row and on the totals.
TEST(LogScanner, EventTestsInTheirFixedOrder) {
  struct Case {
    std::string_view Event;
    std::string Row;
    std::string Totals;
  };
  // One line yields at most one event, so the order decides where several texts meet: a page beats
  // a door, a door beats a download, a download beats an upload, and a Tomcat upload beats a
  // Tomcat download. The match is case-sensitive: lower-case "unsuccessful" contains "successful"
  // and counts as a success (T1/0), while "Door #1 Downloaded uploaded" matches nothing. A Tomcat
  // line without a result falls through to the later rules, as "Tomcat started, DOOR #2" does.
  // Tomcat transfers and pages change the totals but not the row.
  const Case cases[] = {
      {"14:05 Tomcat download successful", "0 0 0 0|Norm", "1 0 0 0 0 0 T0/0 1/0"},
      {"14:05 Tomcat download UNSUCCESSFUL", "0 0 0 0|Norm", "1 0 0 0 0 0 T0/0 0/1"},
      {"14:05 Tomcat upload of X.ZIP", "0 0 0 0|Norm", "1 0 0 0 0 0 T0/0 0/0"},
      {"14:05 Tomcat upload unsuccessful", "0 0 0 0|Norm", "1 0 0 0 0 0 T1/0 0/0"},
      {"14:05 Tomcat upload and download UNSUCCESSFUL", "0 0 0 0|Norm", "1 0 0 0 0 0 T0/1 0/0"},
      {"14:05 Tomcat FILE.ZIP downloaded successful", "0 0 0 0|Norm", "1 0 0 0 0 0 T0/0 1/0"},
      {"14:05 Tomcat started, DOOR #2", "0 0 0 1|Norm", "1 0 0 0 0 1 T0/0 0/0"},
      {"14:05 Paged sysop from DOOR #1", "0 0 0 0|Norm", "1 0 0 0 1 0 T0/0 0/0"},
      {"14:05 DOOR #1 FILE downloaded", "0 0 0 1|Norm", "1 0 0 0 0 1 T0/0 0/0"},
      {"14:05 X.ZIP downloaded UPLOADED", "0 1 0 0|Norm", "1 0 1 0 0 0 T0/0 0/0"},
      {"14:05 X.ZIP UPLOADED", "1 0 0 0|Norm", "1 1 0 0 0 0 T0/0 0/0"},
      {"14:05 1 line message left", "0 0 1 0|Norm", "1 0 0 1 0 0 T0/0 0/0"},
      {"14:05 Door #1 Downloaded uploaded", "0 0 0 0|Norm", "1 0 0 0 0 0 T0/0 0/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Event);
    Scan scan;
    scan.Lines({kSeparator, kLogin, c.Event, kSignOff});
    // ASSERT leaves the test on failure, so the index below never reaches into an empty vector.
    ASSERT_EQ(1u, scan.Rows().size());
    EXPECT_EQ("JOHN SMITH| | DALLAS, TX|9600|14:02|14:12|" + c.Row, scan.Rows()[0]);
    EXPECT_EQ(c.Totals, scan.Totals());
  }
}

// Every set of the rules' marker texts in one line gets the event of the first
// rule whose markers all stand in it, as a plain search of the line finds them,
// whether a separator stands in the line too or not.
TEST(LogScanner, EveryMixOfEventTextsGetsTheFirstRuleThatMatches) {
  // The distinct markers of the rule table. The same text may serve several rules, and an empty
  // marker slot is a null pointer, which must be skipped before the comparison with a string.
  std::vector<std::string> texts;
  for (const EventRule& rule : EventRules()) {
    for (const char* text : rule.Markers) {
      if (text != nullptr && std::find(texts.begin(), texts.end(), text) == texts.end()) texts.emplace_back(text);
    }
  }
  // The plain reference: rules are tried in table order and a null marker counts as found. It
  // searches the finished line instead of looking at the chosen set, so a marker that is part of
  // another one is seen here too.
  auto expected = [](const std::string& line) {
    for (const EventRule& rule : EventRules()) {
      bool all = std::all_of(rule.Markers.begin(), rule.Markers.end(), [&line](const char* text) {
        return text == nullptr || line.find(text) != std::string::npos;
      });
      if (all) return rule.Event;
    }
    return LineEvent::None;
  };
  // Each bit of set switches one text on, so n texts give 2 to the power n lines, from the bare
  // "12:00" up to the line with all of them. The shift needs fewer than 32 texts, and each added
  // marker doubles the run time.
  for (std::uint32_t set = 0; set < (1u << texts.size()); ++set) {
    std::string line = "12:00";
    for (std::size_t k = 0; k < texts.size(); ++k) {
      // The blank and semicolon keep neighbouring texts apart.
      if (set >> k & 1u) line += " " + texts[k] + " ;";
    }
    ASSERT_EQ(expected(line), MarkLine(line).Event) << line;
    // With a separator appended, the separator flag must turn true and the event must stay the
    // same: neither finding may hide the other.
    ASSERT_EQ((LineMarks{true, expected(line)}), MarkLine(line + " --------------------")) << line;
  }
}

// Every marker is found wherever it stands in the line: at its start, at its end,
// at each alignment, next to look-alike text.
TEST(LogScanner, MarkersFoundAtAnyPosition) {
  const std::pair<std::string_view, std::string_view> events[] = {
      {"DOOR #", "0 0 0 1"},
      {"downloaded", "0 1 0 0"},
      {"UPLOADED", "1 0 0 0"},
      {"line message left", "0 0 1 0"},
      {"Tomcat upload successful", "0 0 0 0"},
  };
  for (const auto& [marker, counts] : events) {
    // Nine paddings shift the marker by one byte at a time; together with the three-character
    // filler it starts at offsets 0 to 11. The filler "DOO" puts the beginning of "DOOR #" ahead
    // of the real one.
    for (std::size_t pad = 0; pad < 9; ++pad) {
      for (std::string_view filler : {"", "x", "DOO"}) {
        std::string line = std::string(filler) + std::string(pad, 'e') + std::string(marker);
        SCOPED_TRACE(line);
        Scan scan;
        // The marker has 19 characters, so the line is 100 - pad long and the marker ends on its
        // last byte: with pad 8 it starts at offset 73 and ends the 92-byte line.
        scan.Lines({kSeparator, kLogin, line, std::string(100 - 19 - pad, ' ') + "Signed off NORMALLY"});
        ASSERT_EQ(1u, scan.Rows().size());
        // Looks for the counts and the code alone, since the sign-off line begins with blanks and
        // gives no useful time.
        EXPECT_NE(std::string::npos, scan.Rows()[0].find(std::string("|").append(counts).append("|Norm")));
      }
    }
  }
}

TEST(LogScanner, SignOffLinesSetTimeAndCode) {
  // In the last case two sign-off texts share a line and the normal one wins over the dropped
  // carrier.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"15:00 JOHN Signed off NORMALLY", "Norm"},
      {"15:00 DROPPING CARRIER", "DROP"},
      {"15:00 JOHN EXCEEDED their Time limit", "Exed"},
      {"15:00 Logged off for NO ACTIVITY.", "Auto"},
      {"15:00 DROPPING CARRIER and Signed off NORMALLY", "Norm"},
  };
  for (const auto& [line, code] : cases) {
    SCOPED_TRACE(line);
    Scan scan;
    scan.Lines({kSeparator, kLogin, line});
    ASSERT_EQ(1u, scan.Rows().size());
    EXPECT_EQ("JOHN SMITH| | DALLAS, TX|9600|14:02|15:00|0 0 0 0|" + std::string(code), scan.Rows()[0]);
  }
}

TEST(LogScanner, LoginLineFieldsWithMissingMarkers) {
  struct Case {
    std::string_view Login;
    std::string Row;
  };
  // What each field becomes when its marker is missing. Without a bracket the name is empty;
  // without a dash the place starts at the second character of the line, giving "9:15 NO DASH
  // [3]". Speed is the four characters before " baud", so 14400 reads as 4400, and a local login
  // shows LOCA. In "1:2 A 03-14-95" speed and time on are simply the first four and five
  // characters. "New user" inside the login line itself sets the mark.
  const Case cases[] = {
      {"09:15 MARY LOCAL [1] - Sysop locally on Wed 03-14-95", "MARY LOCAL| | Sysop locally|LOCA|09:15"},
      {"09:15 NOBRACKET - TOWN at 2400 baud on Tue 03-14-95", "| | TOWN|2400|09:15"},
      {"09:15 NO DASH [3] at 2400 baud on Tue 03-14-95", "NO DASH| |9:15 NO DASH [3]|2400|09:15"},
      {"09:15 NO AT [3] - TOWN 14400 baud on Tue 03-14-95", "NO AT| ||4400|09:15"},
      {"1:2 A 03-14-95", "| ||1:2 |1:2 A"},
      {"14:02 ANNE NEWBIE [4] - New user from X at 2400 baud on Tue 03-14-95",
       "ANNE NEWBIE|*| New user from X|2400|14:02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Login);
    Scan scan;
    scan.Lines({kSeparator, c.Login, kSignOff});
    ASSERT_EQ(1u, scan.Rows().size());
    EXPECT_EQ(c.Row + "|14:12|0 0 0 0|Norm", scan.Rows()[0]);
  }
}

TEST(LogScanner, DateLinePeriodTest) {
  struct Case {
    RunMode Mode;
    CalendarDate Today;
    std::string_view DateLine;
    bool Passes;
  };
  // Yesterday wants the same day and month as the day before today; Today wants the same month and
  // a day not before today's, so 03-28 passes on 03-15 and 04-15 does not. All passes even a line
  // without a date. In "03-1x-95" the bad day reads as zero and matches nothing.
  const Case cases[] = {
      {RunMode::Yesterday, {1995, 3, 15}, "on 03-14-95", true},
      {RunMode::Yesterday, {1995, 3, 15}, "on 03-14-87", true},  // the year is never compared
      {RunMode::Yesterday, {1995, 3, 15}, "on 03-15-95", false},
      {RunMode::OtherWord, {1995, 3, 15}, "on 03-14-95", true},
      {RunMode::Today, {1995, 3, 1}, "on 03-01-95", true},
      {RunMode::Today, {1995, 3, 15}, "on 03-28-90", true},  // a later day passes too
      {RunMode::Today, {1995, 3, 15}, "on 03-14-95", false},
      {RunMode::Today, {1995, 3, 15}, "on 04-15-95", false},
      {RunMode::All, {1995, 3, 15}, "garbage", true},
      {RunMode::Yesterday, {1995, 3, 15}, " 3/14/95", true},  // blanks before a part are skipped
      {RunMode::Yesterday, {1995, 3, 15}, "03-1x-95", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.DateLine);
    Scan scan(c.Mode, c.Today);
    scan.Lines({kSeparator, c.DateLine});
    EXPECT_EQ(c.Passes, scan.scanner.InCall);
    // A login is counted when the date line passes, before any sign-off, so a call that never ends
    // still counts.
    EXPECT_EQ(c.Passes ? 1 : 0, scan.scanner.Totals.Logins);
  }
}

// Each date line's date that differs from the last one shown, the first always
// (even all zero); bad parts read as zero.
TEST(LogScanner, ProgressShowsEachNewDateWithBadPartsAsZero) {
  Scan scan(RunMode::Yesterday);
  // "05-6" has no year, which reads as zero, so it already gives 6-5-0 and the later 05-06-00 adds
  // no entry. The last line follows no separator and is not read as a date line. Under Yesterday
  // none of these dates passes, yet they are shown: progress does not depend on the period.
  scan.Lines({kSeparator, "ab-cd-ef", kSeparator, "xx-yy-zz", kSeparator, "on 12-31-99", kSeparator, "again 12-31-99",
              kSeparator, "05-6", kSeparator, "on 05-06-00", "no date expected here"});
  EXPECT_EQ((std::vector<std::string>{"0-0-0", "31-12-99", "6-5-0"}), scan.recorder.Dates);
}

TEST(LogScanner, SeparatorNeedsTwentyDashesInARow) {
  // Dashes must be unbroken: ten and ten around a blank are not enough, nor are two runs of 19. A
  // longer run counts, and so does text on either side of the run.
  const std::pair<std::string, bool> cases[] = {
      {std::string(19, '-'), false},
      {std::string(20, '-'), true},
      {"x" + std::string(20, '-') + "x", true},
      {std::string(10, '-') + " " + std::string(10, '-'), false},
      {std::string(58, ' ') + std::string(20, '-'), true},
      {std::string(39, '-') + "+" + std::string(19, '-'), true},
      {std::string(10, ' ') + std::string(20, '-'), true},  // a run on both sides of a probed byte
      {" " + std::string(19, '-') + " " + std::string(19, '-'), false},
  };
  for (const auto& [line, isSeparator] : cases) {
    SCOPED_TRACE(line);
    Scan scan;
    scan.Lines({line});
    EXPECT_EQ(isSeparator, scan.scanner.ExpectDateLine);
    EXPECT_EQ(isSeparator, HoldsSeparator(line)) << "the straight test, as a part's start is found";
  }
}

// The login line is read as one only after a separator. Without it no call opens, and event lines
// outside a call leave the totals alone too.
TEST(LogScanner, NoSeparatorMeansNoCall) {
  Scan scan;
  scan.Lines({kLogin, "14:07 FILE.ZIP downloaded", kSignOff});
  EXPECT_TRUE(scan.Rows().empty());
  EXPECT_EQ("0 0 0 0 0 0 T0/0 0/0", scan.Totals());
}

TEST(LogScanner, ScheduleEventRenamesAndClearsTheCall) {
  Scan scan;
  scan.Lines({kSeparator, "14:02 ANNE [4] - New user at 2400 baud on Tue 03-14-95", "14:03 FILE.ZIP downloaded",
              "14:04 Schedule Event 1 started", "14:05 1 line message left", "14:06 Signed off NORMALLY"});
  // The schedule line sets the name to Event, blanks the mark, place and speed and clears the
  // counts so far, but the time on stays 14:02. The message after it counts in the row as usual.
  EXPECT_EQ(std::vector<std::string>{"Event| ||    |14:02|14:06|0 0 1 0|Norm"}, scan.Rows());
  // The totals keep the download that the row lost, so rows and totals need not add up.
  EXPECT_EQ("1 0 1 1 0 0 T0/0 0/0", scan.Totals());
}

// After a sign-off of any kind the next call starts afresh: no new-user mark, no
// counts of the call before.
TEST(LogScanner, EverySignOffResetsTheCallForTheNext) {
  const std::pair<std::string_view, std::string_view> signOffs[] = {{"10:09 Signed off NORMALLY", "Norm"},
                                                                    {"10:09 DROPPING CARRIER", "DROP"},
                                                                    {"10:09 EXCEEDED their Time", "Exed"},
                                                                    {"10:09 Logged off for NO ACTIVITY.", "Auto"}};
  for (const auto& [signOff, code] : signOffs) {
    SCOPED_TRACE(signOff);
    Scan scan;
    scan.Lines({kSeparator, "10:00 FIRST [1] - NEW at 2400 baud on Tue 03-14-95", "10:01 New user", "10:02 DOOR #1",
                "10:03 A.ZIP downloaded", "10:04 B.ZIP UPLOADED", "10:05 1 line message left", signOff, kSeparator,
                kLogin, kSignOff});
    EXPECT_EQ((std::vector<std::string>{"FIRST|*| NEW|2400|10:00|10:09|1 1 1 1|" + std::string(code),
                                        "JOHN SMITH| | DALLAS, TX|9600|14:02|14:12|0 0 0 0|Norm"}),
              scan.Rows());
  }
}

// Opening a call replaces the login fields but does not clear counts or mark; that is left to the
// sign-off. FIRST gets no row, and its door and asterisk show up in the row of SECOND, while both
// logins are counted.
TEST(LogScanner, CallWithoutSignOffCarriesItsCountsIntoTheNextCall) {
  Scan scan;
  scan.Lines({kSeparator, "10:00 FIRST [1] - NEW user at 2400 baud on Tue 03-14-95", "10:01 New user", "10:02 DOOR #1",
              kSeparator, "11:00 SECOND [1] - TOWN at 9600 baud on Tue 03-14-95", "11:05 DROPPING CARRIER"});
  EXPECT_EQ(std::vector<std::string>{"SECOND|*| TOWN|9600|11:00|11:05|0 0 0 1|DROP"}, scan.Rows());
  EXPECT_EQ("2 0 0 0 0 1 T0/0 0/0", scan.Totals());
}

// A date line outside the period neither closes the open call nor replaces its fields. The lines
// of OTHER therefore go to JOHN SMITH: two doors, and signed off at 18:02.
TEST(LogScanner, OpenCallCountsLaterCallsUntilASignOff) {
  Scan scan(RunMode::Yesterday);
  scan.Lines({kSeparator, kLogin, "14:05 DOOR #1", kSeparator, "18:00 OTHER [1] - X at 2400 baud on Tue 03-20-95",
              "18:01 DOOR #2", "18:02 Signed off NORMALLY"});
  EXPECT_EQ(std::vector<std::string>{"JOHN SMITH| | DALLAS, TX|9600|14:02|18:02|0 0 0 2|Norm"}, scan.Rows());
  EXPECT_EQ("1 0 0 0 0 2 T0/0 0/0", scan.Totals());
}

TEST(LogScanner, OpenCallAndSeparatorSurviveBeginNode) {
  Scan scan;
  scan.Lines({kSeparator, kLogin, "14:05 DOOR #1", kSeparator});
  EXPECT_TRUE(scan.Rows().empty());
  // Called in the middle of a call, as when one node's log ends without a sign-off. The open call
  // and the awaited date line stay, but counts and totals start from zero: the door counted before
  // appears neither in the next row nor in the totals.
  BeginNode(scan.scanner);
  EXPECT_TRUE(scan.scanner.InCall);
  EXPECT_TRUE(scan.scanner.ExpectDateLine);
  scan.Lines({"09:00 NEXT NODE [1] - TOWN at 2400 baud on Tue 03-15-95", kSignOff});
  EXPECT_EQ(std::vector<std::string>{"NEXT NODE| | TOWN|2400|09:00|14:12|0 0 0 0|Norm"}, scan.Rows());
  EXPECT_EQ("1 0 0 0 0 0 T0/0 0/0", scan.Totals());
}

// Overflow is part of the expected result. The row's counts are signed 16-bit and the totals
// unsigned, so the same 32768 doors read as -32768 in the row and 32768 in the totals.
TEST(LogScanner, CountersWrap) {
  Scan scan;
  scan.Lines({kSeparator, kLogin});
  for (int i = 0; i < 256; ++i) scan.Lines({"Tomcat upload successful"});
  for (int i = 0; i < 32768; ++i) scan.Lines({"DOOR #1"});
  for (int i = 0; i < 65536; ++i) scan.Lines({"X.ZIP UPLOADED"});
  scan.Lines({kSignOff});
  ASSERT_EQ(1u, scan.recorder.Rows.size());
  EXPECT_EQ(0, scan.scanner.Totals.TomcatUploadOk);
  EXPECT_EQ(-32768, scan.recorder.Rows[0].Doors);
  EXPECT_EQ(32768, scan.scanner.Totals.Doors);
  EXPECT_EQ(0, scan.scanner.Totals.Uploads);
}

// Each narrow counter of the row and the totals wraps at its own width: the Tomcat
// totals at 256, the others at 65536, and the row's signed counts past 32767.
TEST(LogScanner, EveryNarrowCounterWrapsAtItsWidth) {
  struct Case {
    std::string_view Event;
    int Times;
    std::string Row;
    std::string Totals;
  };
  // 98304 lines: modulo 65536 that leaves 32768 in the totals, which the signed row shows as
  // -32768. The byte-wide Tomcat totals need just 257 lines to wrap to 1, and the pages 65537.
  const int wide = 65536 + 32768;  // wraps the totals once and the row's sign
  const Case cases[] = {
      {"Tomcat upload successful", 257, "0 0 0 0", "1 0 0 0 0 0 T1/0 0/0"},
      {"Tomcat upload UNSUCCESSFUL", 257, "0 0 0 0", "1 0 0 0 0 0 T0/1 0/0"},
      {"Tomcat download successful", 257, "0 0 0 0", "1 0 0 0 0 0 T0/0 1/0"},
      {"Tomcat download UNSUCCESSFUL", 257, "0 0 0 0", "1 0 0 0 0 0 T0/0 0/1"},
      {"Paged sysop", 65537, "0 0 0 0", "1 0 0 0 1 0 T0/0 0/0"},
      {"X.ZIP UPLOADED", wide, "-32768 0 0 0", "1 32768 0 0 0 0 T0/0 0/0"},
      {"X.ZIP downloaded", wide, "0 -32768 0 0", "1 0 32768 0 0 0 T0/0 0/0"},
      {"1 line message left", wide, "0 0 -32768 0", "1 0 0 32768 0 0 T0/0 0/0"},
      {"DOOR #1", wide, "0 0 0 -32768", "1 0 0 0 0 32768 T0/0 0/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Event);
    Scan scan;
    scan.Lines({kSeparator, kLogin});
    for (int i = 0; i < c.Times; ++i) scan.Lines({c.Event});
    scan.Lines({kSignOff});
    ASSERT_EQ(1u, scan.Rows().size());
    EXPECT_EQ("JOHN SMITH| | DALLAS, TX|9600|14:02|14:12|" + c.Row + "|Norm", scan.Rows()[0]);
    EXPECT_EQ(c.Totals, scan.Totals());
  }
}

TEST(LogScanner, LoginsWrapAt65536) {
  Scan scan;
  // Each round is a complete call, so the 65537th login brings the 16-bit counter past zero to 1.
  for (int i = 0; i < 65537; ++i) scan.Lines({kSeparator, kLogin, kSignOff});
  EXPECT_EQ("1 0 0 0 0 0 T0/0 0/0", scan.Totals());
}

}  // namespace
}  // namespace korvalt
