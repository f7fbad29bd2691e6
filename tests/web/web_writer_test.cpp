/*
 * Drives WebWriter over an in-memory file system and checks the HTML page and the JSON data it
 * leaves. Each test builds a writer from ExampleRun, sends it the same two nodes through
 * WriteExample and then calls Close, which is when the files appear. The tests compare whole
 * files, then the parts that depend on the run mode, then what remains after an injected fault.
 */
#include "web/web_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/host_error.h"
#include "support/error_of.h"
#include "support/faulty_files.h"
#include "support/memory_files.h"

namespace korvalt {
namespace {

// Binary mode keeps line ends as stored, so the comparison is byte for byte. A file that cannot be
// opened gives an empty string and shows up as a mismatch.
std::string ExpectedFile(const std::string& name) {
  std::ifstream in(std::string(KORVALT_SOURCE_DIR) + "/tests/web/expected/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The two dates are one day apart and differ in field order: 14 March 1995 is day first, 15 March
// 1995 is year first. The name holds angle brackets, so it needs escaping in the page.
WebRun ExampleRun(RunMode mode) {
  return WebRun{mode, "MY <BBS>", {14, 3, 1995}, {1995, 3, 15}, {0, 5, 9, 0}, {3, 1, 2, 4, 5, 6, 7, 8, 9, 0, 16, 3, 7}};
}

CallRecord JohnSmith() {
  CallRecord call;
  call.UserName = "JOHN SMITH";
  call.UserFrom = " DALLAS, TX";
  call.Speed = "9600";
  call.TimeOn = "14:02";
  call.TimeOff = "14:12";
  call.Downloads = 1;
  call.Messages = 1;
  call.Doors = 1;
  call.LogoffCode = "Norm";
  // Month, day and two-digit year, unlike either date in ExampleRun.
  call.Date = {3, 14, 95};
  return call;
}

// A caller whose texts are markup, and longer than their columns.
CallRecord HostileCaller() {
  CallRecord call;
  call.UserName = "<script>alert(\"x\")</script>&amp;";
  call.NewUserMark = '*';
  // The zero byte is appended as a string of length one, because inside the literal it would end
  // the text.
  call.UserFrom = " O'Hare \"IL\" </table>\x01\x7F\x80" + std::string(1, '\0');
  call.Speed = "LOCA";
  call.TimeOn = "23:58";
  // Earlier than TimeOn, so this call runs past midnight: 23:58 to 00:03 is five minutes.
  call.TimeOff = "00:03";
  call.Uploads = 1000;
  call.LogoffCode = "DROP";
  call.Date = {3, 14, 95};
  return call;
}

// Two nodes of a run: one with two calls and its totals, one without calls.
void WriteExample(WebWriter& web) {
  web.BeginNode(1);
  web.WriteCall(JohnSmith());
  web.WriteCall(HostileCaller());
  // Totals are set by hand to agree with the two calls: 2 logins, 1000 uploads from the second
  // caller, and 1 download, message and door from the first. TomcatUploadOk has no counterpart in
  // the call records.
  NodeTotals totals;
  totals.Logins = 2;
  totals.Uploads = 1000;
  totals.Downloads = 1;
  totals.Messages = 1;
  totals.Doors = 1;
  totals.TomcatUploadOk = 3;
  web.EndNode(totals);
  web.BeginNode(2);
  web.EndNode(NodeTotals{});
}

TEST(WebWriter, PageAndDataOfTwoNodesAreTheseBytes) {
  MemoryFileSystem files;
  files.Directories.insert("C:\\WWW");
  WebWriter web(files, "/www/", ExampleRun(RunMode::Yesterday));
  WriteExample(web);
  EXPECT_EQ(0u, files.Files.size()) << "nothing in place before Close";
  web.Close();
  // Indexing a missing name yields an empty string, so a file that was not written fails the
  // comparison.
  EXPECT_EQ(ExpectedFile("two_nodes.html"), files.Files["/www/index.html"]);
  EXPECT_EQ(ExpectedFile("two_nodes.json"), files.Files["/www/korvalt.json"]);
}

// /ALL adds the chart of the days; every mode names itself and its period.
TEST(WebWriter, EachModeGivesItsPeriodAndAllAddsTheDays) {
  struct Case {
    RunMode Mode;
    const char* Head;
    bool Days;
  };
  // OtherWord shares its period and date with Yesterday, while All carries the date of Today. Each
  // Head spans three adjoining JSON lines, so their order is checked too.
  const Case cases[] = {
      {RunMode::Yesterday,
       "\"mode\":\"yesterday\",\n\"period\":\"Calls of yesterday, 14 March 1995\",\n\"date\":\"1995-03-14\"", false},
      {RunMode::OtherWord,
       "\"mode\":\"other\",\n\"period\":\"Calls of yesterday, 14 March 1995\",\n\"date\":\"1995-03-14\"", false},
      {RunMode::Today,
       "\"mode\":\"today\",\n\"period\":\"Calls so far today, 15 March 1995\",\n\"date\":\"1995-03-15\"", false},
      {RunMode::All, "\"mode\":\"all\",\n\"period\":\"Every call in the log\",\n\"date\":\"1995-03-15\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Head);
    MemoryFileSystem files;
    files.Directories.insert("C:\\BBS\\WWW");
    WebWriter web(files, "www", ExampleRun(c.Mode));
    WriteExample(web);
    web.Close();
    EXPECT_NE(std::string::npos, files.Files["www/korvalt.json"].find(c.Head));
    const std::string& page = files.Files["www/index.html"];
    // Comparing with c.Days also proves the chart is absent in the other modes. Both sample calls
    // are dated 14 March, hence 2 calls for node 1.
    EXPECT_EQ(c.Days, page.find("<h2>Calls by day</h2>\n<svg") != std::string::npos);
    EXPECT_EQ(c.Days, page.find("<desc id=\"days-desc\">Node 1: 14 March 2 calls. Node 2: no calls.</desc>") !=
                          std::string::npos);
  }
}

// The web files fail on their own: the first failure is kept, nothing more is
// written, Close throws it at its file and the earlier pair stays whole.
TEST(WebWriter, AFailureKeepsTheEarlierPageAndDataAndCloseThrowsIt) {
  // The faults hit creating, writing and committing. Nth = 2 strikes at the second write to the
  // page, after output has begun.
  const FileFault faults[] = {
      {.Operation = FileOperation::Create, .Code = DosError::kPathNotFound, .Name = "www/index.html"},
      {.Operation = FileOperation::Create, .Code = DosError::kAccessDenied, .Name = "www/korvalt.json"},
      {.Operation = FileOperation::Write, .Nth = 2, .Code = DosError::kWriteFault, .Name = "www/index.html"},
      {.Operation = FileOperation::Write, .Code = DosError::kWriteFault, .Name = "www/korvalt.json"},
      {.Operation = FileOperation::Commit, .Code = DosError::kAccessDenied, .Name = "www/korvalt.json"},
  };
  for (const FileFault& fault : faults) {
    SCOPED_TRACE(fault.Name);
    MemoryFileSystem memory;
    memory.Files["www/index.html"] = "EARLIER PAGE";
    memory.Files["www/korvalt.json"] = "EARLIER DATA";
    // The writer works through the faulty wrapper, while the checks below read the memory beneath
    // it.
    FaultyFileSystem files(memory);
    files.Add(fault);
    WebWriter web(files, "www", ExampleRun(RunMode::All));
    // Runs outside ErrorOf, so an exception thrown before Close would fail the test.
    WriteExample(web);
    EXPECT_EQ(std::to_string(fault.Code) + " at " + fault.Name, ErrorOf([&] { web.Close(); }));
    EXPECT_EQ("EARLIER PAGE", memory.Files["www/index.html"]);
    EXPECT_EQ("EARLIER DATA", memory.Files["www/korvalt.json"]);
  }
}

}  // namespace
}  // namespace korvalt
