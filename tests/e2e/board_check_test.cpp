// "korvalt --check" on a board: the report on standard output, the run's own
// error report after it, its status, and the board left exactly as it was.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "e2e/e2e_support.h"

namespace korvalt::e2e {
namespace {

// The clock every run on the example board gets. With it "yesterday" is 14-3-1995, the date the
// expected reports spell out.
const std::string kOnTheFifteenth = "1995-03-15 10:00:00";

// Every name below the board with its bytes, mode and modification time.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  // Keyed by path, so two snapshots compare equal whatever order the directory iterator visits the
  // names in. A name added or removed changes the map as well.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    struct stat info {};
    // lstat describes a symbolic link itself, not its target.
    lstat(entry.path().c_str(), &info);
    std::string state = std::to_string(info.st_mode) + "@" + std::to_string(info.st_mtim.tv_sec) + "." +
                        std::to_string(info.st_mtim.tv_nsec);
    if (entry.is_regular_file()) state += ":" + std::to_string(info.st_size);
    files[entry.path().string()] = state;
  }
  return files;
}

// text with every "@" replaced by the board's directory.
std::string OnBoard(std::string text, const std::string& root) {
  // The search goes on behind the inserted root, so an "@" inside the root itself is not replaced
  // again and the loop ends. With root "/t", "@/A @/B" becomes "/t/A @/B"; the next search starts
  // at 2 and finds the second "@" at 5.
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + root.size())) {
    text.replace(at, 1, root);
  }
  return text;
}

// A scratch copy of the example configuration and its three logs, without bulletins, so a first
// check has to say "none now" for each of them. Each test gets its own copy and may remove or
// rewrite files in it.
struct ExampleBoard {
  ExampleBoard() {
    for (const char* name : {"KORVALT.CFG", "ACTIVITY.001", "ACTIVITY.002", "ACTIVITY.003"}) {
      // copy_file throws when a source is missing, so a wrong source directory ends the test here
      // and not in a puzzling report.
      std::filesystem::copy_file(std::string(KORVALT_SOURCE_DIR) + "/examples/" + name, dir.Path(name));
    }
  }
  // As user, with a copy of the binary that user can reach (binary).
  RunResult Run(std::vector<std::string> args, const passwd* user = nullptr, const std::string& binary = "") {
    RunOptions options;
    options.Args = std::move(args);
    // The same clock for a check and for the real run after it; otherwise the sizes they give
    // could not be compared.
    options.FakeTime = kOnTheFifteenth;
    options.AsUser = user;
    options.Binary = binary;
    return RunKorvalt(dir.Root(), options);
  }
  TempTree dir;
};

// The report up to node 1's bulletins, for a run described so that finds calls in node 1's log.
std::string ExampleHead(const std::string& run, const std::string& calls) {
  // The "@" marks are left in: the caller appends the rest of the report and passes the whole
  // through OnBoard once. calls carries its own noun, "2 calls" or "0 calls".
  return "Run: " + run + "\n" +
         "Drives:\n"
         "  C: @\n"
         "  Z: /\n"
         "Configuration: C:\\KORVALT.CFG\n"
         "  @/KORVALT.CFG: readable, 127 bytes\n"
         "Node 1 activity log: C:\\ACTIVITY.001\n"
         "  @/ACTIVITY.001: readable, 1706 bytes, 32 lines, " +
         calls +
         " in the period\n"
         "Node 1 bulletins: C:\\BULL1.BBS, C:\\BULL1.SCR\n"
         "  directory @: writable\n";
}

TEST(BoardCheck, TheExampleBoardWithTheSizesTheRunWrites) {
  ExampleBoard board;
  // Taken before the check and compared after it, which tests the report's claim that nothing was
  // changed.
  const auto before = Snapshot(board.dir.Root());
  RunResult check = board.Run({"--check"});
  EXPECT_EQ(0, check.ExitCode) << check.Stderr;
  EXPECT_EQ("", check.Stderr);
  EXPECT_EQ(OnBoard(ExampleHead("yesterday's calls (14-3-1995), every node", "2 calls") +
                        "  @/BULL1.BBS: none now, 757 bytes after the run\n"
                        "  @/BULL1.SCR: none now, 1008 bytes after the run\n"
                        "Node 2 activity log: C:\\ACTIVITY.002\n"
                        "  @/ACTIVITY.002: readable, 1015 bytes, 20 lines, 4 calls in the period\n"
                        "Node 2 bulletins: C:\\BULL2.BBS, C:\\BULL2.SCR\n"
                        "  directory @: writable\n"
                        "  @/BULL2.BBS: none now, 757 bytes after the run\n"
                        "  @/BULL2.SCR: none now, 1008 bytes after the run\n"
                        "Node 3 activity log: C:\\ACTIVITY.003\n"
                        "  @/ACTIVITY.003: readable, 536 bytes, 9 lines, 1 call in the period\n"
                        "Node 3 bulletins: C:\\BULL3.BBS, C:\\BULL3.SCR\n"
                        "  directory @: writable\n"
                        "  @/BULL3.BBS: none now, 681 bytes after the run\n"
                        "  @/BULL3.SCR: none now, 842 bytes after the run\n"
                        "Result: the run would succeed; nothing was changed\n",
                    board.dir.Root()),
            check.Stdout);
  EXPECT_EQ(before, Snapshot(board.dir.Root()));

  // A real run on the same board and clock. It has to succeed before the sizes are looked at,
  // because file_size throws for a file that is not there.
  ASSERT_EQ(0, board.Run({}).ExitCode);
  // The same six numbers the check announced above, now measured on the files. A change to the
  // bulletin layout has to be carried into both places.
  const std::map<std::string, std::uintmax_t> sizes = {{"BULL1.BBS", 757},  {"BULL1.SCR", 1008}, {"BULL2.BBS", 757},
                                                       {"BULL2.SCR", 1008}, {"BULL3.BBS", 681},  {"BULL3.SCR", 842}};
  for (const auto& [name, size] : sizes) EXPECT_EQ(size, std::filesystem::file_size(board.dir.Path(name))) << name;
  // Now the bulletins are there, and a check of /TODAY looks at node 1 only.
  EXPECT_EQ(OnBoard(ExampleHead("today's calls so far, node 1 only", "0 calls") +
                        "  @/BULL1.BBS: 757 bytes now, 343 bytes after the run\n"
                        "  @/BULL1.SCR: 1008 bytes now, 403 bytes after the run\n"
                        "Result: the run would succeed; nothing was changed\n",
                    board.dir.Root()),
            board.Run({"--check", "/TODAY"}).Stdout);
}

// The sysop's usual mistakes: the report says where, the run's own report
// follows on standard error, and the status is the run's.
TEST(BoardCheck, ABrokenBoardGetsTheReportAndTheRunsError) {
  ExampleBoard board;
  // Node 2 is the middle one of three, so the report shows all three states: node 1 scanned with
  // its sizes, node 2 missing, node 3 readable but not reached.
  std::filesystem::remove(board.dir.Path("ACTIVITY.002"));
  const auto before = Snapshot(board.dir.Root());
  RunResult check = board.Run({"-C", board.dir.Root(), "--check", "/ALL"});
  EXPECT_EQ(2, check.ExitCode);
  // The first line names the log as the configuration does, the second by its host path.
  EXPECT_EQ(OnBoard("Runtime error 2 at ACTIVITY.002.\nkorvalt: @/ACTIVITY.002: No such file or directory\n",
                    board.dir.Root()),
            check.Stderr);
  // Node 1 is still scanned in full, with 6 calls under /ALL against 2 for yesterday, since the
  // stop comes at node 2. Node 3 gets its size and line count but no call count.
  EXPECT_EQ(OnBoard(ExampleHead("every call in the log, every node", "6 calls") +
                        "  @/BULL1.BBS: none now, 1061 bytes after the run\n"
                        "  @/BULL1.SCR: none now, 1684 bytes after the run\n"
                        "Node 2 activity log: C:\\ACTIVITY.002\n"
                        "  @/ACTIVITY.002: missing\n"
                        "Node 2 bulletins: C:\\BULL2.BBS, C:\\BULL2.SCR\n"
                        "  directory @: writable\n"
                        "  @/BULL2.BBS: none now, not written: the run stops before\n"
                        "  @/BULL2.SCR: none now, not written: the run stops before\n"
                        "Node 3 activity log: C:\\ACTIVITY.003\n"
                        "  @/ACTIVITY.003: readable, 536 bytes, 9 lines, not scanned: the run stops before\n"
                        "Node 3 bulletins: C:\\BULL3.BBS, C:\\BULL3.SCR\n"
                        "  directory @: writable\n"
                        "  @/BULL3.BBS: none now, not written: the run stops before\n"
                        "  @/BULL3.SCR: none now, not written: the run stops before\n"
                        "Result: the run would stop with status 2 (reported below); nothing was changed\n",
                    board.dir.Root()),
            check.Stdout);
  EXPECT_EQ(before, Snapshot(board.dir.Root()));
}

// A directory the run's user may not write in: root may write anywhere, so a
// root run checks as nobody.
TEST(BoardCheck, ABulletinDirectoryTheUserMayNotWriteIn) {
  ExampleBoard board;
  const passwd* user = nullptr;
  std::string binary;
  // Permission bits do not hold root back, so without the change of user the 0555 below would stop
  // nothing. An ordinary user runs the test as himself, with user null and binary empty.
  if (geteuid() == 0) {
    user = getpwnam("nobody");
    if (user == nullptr) GTEST_SKIP() << "the tests run as root and there is no user nobody";
    // The board is open to everyone just while the copy is made. Afterwards 0755 lets nobody enter
    // and read the board but create nothing in it.
    chmod(board.dir.Root().c_str(), 0777);
    std::string why;
    binary = BinaryCopyFor(*user, board.dir.Root(), why);
    // An empty name means there is no copy to run; the test is then skipped with the reason left
    // in why.
    if (binary.empty()) GTEST_SKIP() << why;
    chmod(board.dir.Root().c_str(), 0755);
  }
  // Takes the place of the copied configuration: one node, with its bulletins in a subdirectory.
  // The five lines are 8 + 3 + 14 + 12 + 3 = 40 bytes, the size expected in the report.
  board.dir.WriteFile("KORVALT.CFG", "MY BBS\r\n1\r\nACTIVITY.001\r\nBULL\\BULL1\r\nN\r\n");
  // These 7 bytes are the "7 bytes now" of the report. The file has to be written before the
  // chmod, as an ordinary user could not create it in a 0555 directory.
  board.dir.WriteFile("BULL/BULL1.BBS", "EARLIER");
  chmod(board.dir.Path("BULL").c_str(), 0555);
  // After the last chmod, so that the test's own changes of mode do not count as changes by the
  // check.
  const auto before = Snapshot(board.dir.Root());
  RunResult check = board.Run({"--check"}, user, binary);
  EXPECT_EQ(5, check.ExitCode);
  EXPECT_EQ(
      OnBoard("Runtime error 5 at BULL\\BULL1.BBS.\nkorvalt: @/BULL/BULL1.BBS: Permission denied\n", board.dir.Root()),
      check.Stderr);
  // The log is readable and yet "not scanned": the unwritable bulletin stops the run before its
  // calls are counted.
  EXPECT_EQ(OnBoard("Run: yesterday's calls (14-3-1995), every node\n"
                    "Drives:\n"
                    "  C: @\n"
                    "  Z: /\n"
                    "Configuration: C:\\KORVALT.CFG\n"
                    "  @/KORVALT.CFG: readable, 40 bytes\n"
                    "Node 1 activity log: C:\\ACTIVITY.001\n"
                    "  @/ACTIVITY.001: readable, 1706 bytes, 32 lines, not scanned: the run stops before\n"
                    "Node 1 bulletins: C:\\BULL\\BULL1.BBS, C:\\BULL\\BULL1.SCR\n"
                    "  directory @/BULL: not writable by this user\n"
                    "  @/BULL/BULL1.BBS: 7 bytes now, not written: the run stops before\n"
                    "  @/BULL/BULL1.SCR: none now, not written: the run stops before\n"
                    "Result: the run would stop with status 5 (reported below); nothing was changed\n",
                    board.dir.Root()),
            check.Stdout);
  EXPECT_EQ(before, Snapshot(board.dir.Root()));
  // Without write permission on BULL an ordinary user could not delete the file in it when the
  // scratch tree is cleared away.
  chmod(board.dir.Path("BULL").c_str(), 0755);
}

// The word is given in lower case and refused all the same. The refusal is a usage error, status
// 64, and comes before any line of a report, so standard output stays empty.
TEST(BoardCheck, SetupIsNoRunToCheck) {
  ExampleBoard board;
  RunResult check = board.Run({"--check", "/setup"});
  EXPECT_EQ(64, check.ExitCode);
  EXPECT_EQ(
      "korvalt: --check checks a bulletin run, not /SETUP; usage: korvalt [OPTION]... [/TODAY | /ALL | /SETUP]"
      " (see korvalt --help)\n",
      check.Stderr);
  EXPECT_EQ("", check.Stdout);
}

}  // namespace
}  // namespace korvalt::e2e
