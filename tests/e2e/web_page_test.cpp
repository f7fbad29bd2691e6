// The web page and its data as the real binary writes them, read by the tools a
// board's web site uses: Chromium, tidy, jq and Python's json.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace korvalt::e2e {
namespace {

// Set by the build, so the examples and the check script are found from any current directory.
const std::string kSource = KORVALT_SOURCE_DIR;

// The example board in dir, its web files in dir/www.
RunResult RunExampleBoard(const TempTree& dir) {
  // The run works on copies, so its bulletins land in the scratch directory and not among the
  // examples.
  for (const auto& entry : std::filesystem::directory_iterator(kSource + "/examples")) {
    std::filesystem::copy_file(entry.path(), dir.Path(entry.path().filename().string()));
  }
  // The program does not create the web directory itself; without it the run ends with an error.
  dir.MakeDirectory("www");
  RunOptions options;
  options.Args = {"--web", "www", "/ALL"};
  // A fixed clock lets the test compare the page's date and time of making exactly.
  options.FakeTime = "1995-03-15 00:05:00";
  return RunKorvalt(dir.Root(), options);
}

// Hands the script the page and, for each node, the path of its bulletin without an extension: 3
// nodes give BULL1 to BULL3. If timeout has to end it, the status is 124 and the check fails.
ShellResult BrowserCheck(const TempTree& dir, int nodes) {
  std::string command =
      "timeout 120 " + Quoted(kSource + "/tests/e2e/web_page_check.py") + " " + Quoted(dir.Path("www/index.html"));
  for (int node = 1; node <= nodes; ++node) command += " " + Quoted(dir.Path("BULL" + std::to_string(node)));
  return RunShell(command + " 2>&1");
}

// tidy returns 0 only when it has neither errors nor warnings, so a mere warning fails the test
// too.
ShellResult Tidy(const TempTree& dir) {
  return RunShell("tidy -errors -q " + Quoted(dir.Path("www/index.html")) + " 2>&1");
}

TEST(WebPage, TheExampleBoardsPageIsAcceptedByChromiumTidyAndJq) {
  TempTree dir;
  RunResult run = RunExampleBoard(dir);
  ASSERT_EQ(0, run.ExitCode) << run.Stderr;
  ShellResult browser = BrowserCheck(dir, 3);
  EXPECT_EQ(0, browser.Status) << browser.Output;
  ShellResult tidy = Tidy(dir);
  EXPECT_EQ(0, tidy.Status) << tidy.Output;
  EXPECT_EQ("", tidy.Output);
  // tostring turns the numbers into text for join, which puts all eight values on one line.
  ShellResult jq = RunShell(
      "jq -r '[.format, .mode, .date, .made, (.nodes | length), .nodes[0].calls[0].name, "
      ".nodes[0].calls[0].bps, .nodes[0].totals.logins] | map(tostring) | join(\" \")' " +
      Quoted(dir.Path("www/korvalt.json")));
  EXPECT_EQ(0, jq.Status);
  EXPECT_EQ("1 all 1995-03-15 1995-03-15T00:05:00 3 WALTER BRENNIG 4400 6\n", jq.Output);
  std::string page = dir.ReadFile("www/index.html");
  EXPECT_NE(std::string::npos, page.find("<desc id=\"hours-desc\">Node 1: 00:00 1 call, 07:00 1 call"));
}

// The names of seven callers, every byte a log line can hold among them.
std::vector<std::string> HostileNames() {
  std::string controls = "A";
  for (int code = 0; code < 32; ++code) {
    // Line feed and carriage return would end the log line, and 26 is the end-of-file mark of DOS
    // text. The other 29 codes stay, the zero byte among them.
    if (code != '\n' && code != '\r' && code != 26) controls += static_cast<char>(code);
  }
  controls += '\x7F';
  std::vector<std::string> names = {"<script>alert(1)</script>", "</table></tr>&amp;\"q\"'s", controls};
  // The 128 high bytes make four names of 32, the first from 0x80 to 0x9F; with the three names
  // above that gives seven.
  for (int start = 0x80; start < 0x100; start += 32) {
    std::string high;
    for (int code = start; code < start + 32; ++code) high += static_cast<char>(code);
    names.push_back(high);
  }
  return names;
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The unsigned char matters: as a negative char a high byte would give an index below 0. 0xE9
  // becomes "e9".
  for (unsigned char c : bytes) hex += std::string{kDigits[c >> 4], kDigits[c & 15]};
  return hex;
}

TEST(WebPage, CallersTextIsEscapedInThePageAndExactInTheData) {
  TempTree dir;
  std::string log;
  std::string expected;
  // One call for each name, in the same order in the log and in the expected text, so the two can
  // be compared line by line.
  for (const std::string& name : HostileNames()) {
    log += std::string(20, '-') + "\r\n10:00 " + name + " [1] - <b>&lt;</b> at 2400 baud on Tue 03-14-95\r\n" +
           "10:05 Signed off NORMALLY\r\n";
    expected += Hex(name) + "\n";
  }
  dir.WriteFile("ACTIVITY.001", log);
  dir.WriteFile("KORVALT.CFG",
                "HOSTILE \"<BBS>\"\r\n1\r\nACTIVITY.001\r\nBULL1\r\nN\r\n3\r\n1\r\n2\r\n4\r\n5\r\n6\r\n7\r\n"
                "3\r\n2\r\n6\r\n4\r\n5\r\n7\r\n");
  dir.MakeDirectory("www");
  RunOptions options;
  options.Args = {"--web", "www", "/ALL"};
  RunResult run = RunKorvalt(dir.Root(), options);
  ASSERT_EQ(0, run.ExitCode) << run.Stderr;
  // Encoding each name back to code page 437 and printing it in hex shows that no byte was lost or
  // changed, even those that cannot be printed. A character outside the code page would make
  // Python fail. The script uses only double quotes, as single quotes hold it together for the
  // shell.
  ShellResult python = RunShell(
      "/usr/bin/python3 -c 'import json, sys\n"
      "data = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
      "print(data[\"board\"])\n"
      "for call in data[\"nodes\"][0][\"calls\"]: print(call[\"name\"].encode(\"cp437\").hex())\n"
      "print(data[\"nodes\"][0][\"calls\"][0][\"from\"])' " +
      Quoted(dir.Path("www/korvalt.json")));
  EXPECT_EQ(0, python.Status);
  EXPECT_EQ("HOSTILE \"<BBS>\"\n" + expected + "<b>&lt;</b>\n", python.Output);
  // The first two names come back with their markup as the caller typed it: the escaping belongs
  // to the page and not to the data.
  ShellResult jq = RunShell("jq -r '.nodes[0].calls[0:2][].name' " + Quoted(dir.Path("www/korvalt.json")));
  EXPECT_EQ("<script>alert(1)</script>\n</table></tr>&amp;\"q\"'s\n", jq.Output);
  ShellResult tidy = Tidy(dir);
  EXPECT_EQ(0, tidy.Status) << tidy.Output;
  ShellResult browser = BrowserCheck(dir, 1);
  EXPECT_EQ(0, browser.Status) << browser.Output;
}

// Web files that cannot be written leave the bulletins standing: the run ends
// with the page's run-time error and its second line.
TEST(WebPage, AMissingWebDirectoryLeavesTheBulletinsAndEndsWithTheFilesError) {
  TempTree dir;
  for (const auto& entry : std::filesystem::directory_iterator(kSource + "/examples")) {
    std::filesystem::copy_file(entry.path(), dir.Path(entry.path().filename().string()));
  }
  RunOptions options;
  // The path is absolute, so it appears in full in the error line checked below.
  options.Args = {"--web", dir.Path("missing"), "/ALL"};
  RunResult run = RunKorvalt(dir.Root(), options);
  // The exit status is the run-time error number that the first line of the message also shows.
  EXPECT_EQ(3, run.ExitCode);
  const std::string page = dir.Path("missing/index.html");
  EXPECT_EQ("Runtime error 3 at " + page + ".\nkorvalt: " + page + ": No such file or directory\n", run.Stderr);
  EXPECT_TRUE(Exists(dir.Path("BULL3.SCR")));
  // The bulletins of all three nodes are there, and the missing directory has not been created.
  EXPECT_EQ((std::vector<std::string>{"ACTIVITY.001", "ACTIVITY.002", "ACTIVITY.003", "BULL1.BBS", "BULL1.SCR",
                                      "BULL2.BBS", "BULL2.SCR", "BULL3.BBS", "BULL3.SCR", "KORVALT.CFG"}),
            dir.Names());
}

}  // namespace
}  // namespace korvalt::e2e
