// A bulletin run stopped by a signal while it writes, or failing half-way through
// a pair, or beside another run: the earlier bulletins stay whole, nothing
// half-written is left, and the exit status is 128 + signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/e2e_support.h"
#include "e2e/pty_session.h"

namespace korvalt::e2e {
namespace {

const std::string kConfig =
    "MY BBS\r\n1\r\nACT1\r\nBULL1\r\nN\r\n"
    "3\r\n1\r\n2\r\n4\r\n5\r\n6\r\n7\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";
const std::vector<std::string> kBoard = {"ACT1", "BULL1.BBS", "BULL1.SCR", "KORVALT.CFG"};

// Starts the binary with word in dir with drive C: there, no terminal, the
// interrupt signals at their defaults whatever the test runner ignores;
// beforeRun is called in the child just before it.
pid_t StartKorvalt(const std::string& dir, const char* word = "/ALL", const std::function<void()>& beforeRun = {}) {
  std::string drives = "KORVALT_DRIVES=C=" + dir;
  pid_t child = fork();
  if (child == 0) {
    for (int interrupt : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) ::signal(interrupt, SIG_DFL);
    const int testErrors = fcntl(2, F_DUPFD_CLOEXEC, 3);  // the test's, for a start that fails
    int devNull = open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2}) dup2(devNull, fd);
    if (chdir(dir.c_str()) != 0) ExitWithReason("cannot enter " + dir, 127, testErrors);
    putenv(drives.data());
    if (beforeRun) beforeRun();
    execl(KORVALT_BINARY, KORVALT_BINARY, word, static_cast<char*>(nullptr));
    ExitWithReason("cannot run " KORVALT_BINARY, 127, testErrors);
  }
  return child;
}

// Files that process pid is writing in dir: open without a name there (an
// O_TMPFILE shows as "dir/#<inode> (deleted)"), or under a temporary name.
int FilesBeingWritten(pid_t pid, const std::string& dir) {
  int count = 0;
  std::error_code ignored;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
    std::string target = std::filesystem::read_symlink(fd.path(), ignored).string();
    bool inDir =
        target.compare(0, dir.size() + 2, dir + "/.") == 0 || target.compare(0, dir.size() + 2, dir + "/#") == 0;
    count += inDir ? 1 : 0;
  }
  return count;
}

int Status(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void WriteOldPair(const TempTree& dir) {
  dir.WriteFile("KORVALT.CFG", kConfig);
  dir.WriteFile("BULL1.BBS", "old plain\r\n");
  dir.WriteFile("BULL1.SCR", "old colour\r\n");
}

// A run that holds its directory: its log is a FIFO kept open here and left
// without an end, so the run waits in mid-log, both bulletins being written.
class HoldingRun {
 public:
  explicit HoldingRun(const TempTree& dir) {
    if (mkfifo(dir.Path("ACT1").c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
    log_ = open(dir.Path("ACT1").c_str(), O_RDWR | O_CLOEXEC);
    std::string start =
        std::string(79, '-') + "\r\n" + "14:02 JOHN SMITH [2] - DALLAS, TX at 9600 baud on Tue 03-14-95\r\n";
    if (write(log_, start.data(), start.size()) != static_cast<ssize_t>(start.size())) {
      throw std::runtime_error("the FIFO takes no log");
    }
    pid_ = StartKorvalt(dir.Root());
    for (int wait = 0; wait < 1000 && FilesBeingWritten(pid_, dir.Root()) < 2; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(2, FilesBeingWritten(pid_, dir.Root())) << "both bulletins being written";
  }
  ~HoldingRun() { close(log_); }
  HoldingRun(const HoldingRun&) = delete;
  HoldingRun& operator=(const HoldingRun&) = delete;

  pid_t Pid() const { return pid_; }
  // The log ends: the run completes. Its exit status.
  int Finish() {
    close(std::exchange(log_, -1));
    return Status(pid_);
  }

 private:
  int log_ = -1;
  pid_t pid_ = -1;
};

// Every signal that ends a process by default, down to a kill that no handler
// sees: nothing is left that outlasts the run.
TEST(InterruptedRun, LeavesTheEarlierBulletinsWholeAndNothingHalfWritten) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGKILL}) {
    TempTree dir;
    WriteOldPair(dir);
    HoldingRun run(dir);
    kill(run.Pid(), signal);
    EXPECT_EQ(128 + signal, Status(run.Pid()));

    EXPECT_EQ(kBoard, dir.Names()) << "signal " << signal;
    EXPECT_EQ("old plain\r\n", dir.ReadFile("BULL1.BBS"));
    EXPECT_EQ("old colour\r\n", dir.ReadFile("BULL1.SCR"));
  }
}

// Under a file size limit (ulimit -f, systemd's LimitFSIZE=) a write past it is a
// write error that is reported, not a silent end by SIGXFSZ. The run's .SCR (386
// bytes) goes past 350 where its .BBS (324) does not: the new .BBS is not put in
// place either. Setup's KORVALT.CFG goes past 20, and the old one stays.
TEST(InterruptedRun, AFileSizeLimitIsAWriteErrorThatKeepsTheEarlierFiles) {
  struct Case {
    const char* Word;
    std::string Input;
    unsigned long Limit;
    std::string Failing;  // the DOS name in the report; the host name is the same below dir
  };
  const Case cases[] = {
      {"/ALL", "", 350, "BULL1.SCR"},
      {"/SETUP", "Night Owl\n1\nY\n\n\n", 20, "C:\\KORVALT.CFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Word);
    TempTree dir;
    WriteOldPair(dir);
    dir.WriteFile("ACT1", "");
    dir.WriteFile("ACTIVITY.001", "");
    RunOptions options;
    options.Args = {c.Word};
    options.StandardInput = c.Input;
    options.FileSizeLimit = c.Limit;
    RunResult run = RunKorvalt(dir.Root(), options);
    std::string hostName = c.Failing.substr(c.Failing.rfind('\\') + 1);
    EXPECT_EQ(101, run.ExitCode);
    EXPECT_EQ("Runtime error 101 at " + c.Failing + ".\nkorvalt: " + dir.Path(hostName) + ": File too large\n",
              run.Stderr);
    EXPECT_EQ((std::vector<std::string>{"ACT1", "ACTIVITY.001", "BULL1.BBS", "BULL1.SCR", "KORVALT.CFG"}), dir.Names());
    EXPECT_EQ("old plain\r\n", dir.ReadFile("BULL1.BBS"));
    EXPECT_EQ("old colour\r\n", dir.ReadFile("BULL1.SCR"));
    EXPECT_EQ(kConfig, dir.ReadFile("KORVALT.CFG"));
  }
}

// What writers killed outright left where files get temporary names (a file
// system without unnamed files): a setup's KORVALT.CFG, and a run stopped between
// the two renames of a pair, its new .BBS in place, the old one kept aside, its
// .SCR not yet in place. The next run puts the earlier pair back before it writes,
// so that even a run that then stops at once (here: no log) leaves it whole, and
// removes every leftover.
TEST(InterruptedRun, TheNextRunPutsBackTheEarlierPairAndClearsWhatKilledWritersLeft) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  Status(gone);
  const std::string writer = std::to_string(gone) + "-1-";
  TempTree dir;
  dir.WriteFile("KORVALT.CFG", kConfig);
  dir.WriteFile(".KORVALT.CFG.korvalt-" + writer + "0", "half a setup");
  dir.WriteFile("BULL1.BBS", "new plain\r\n");
  dir.WriteFile(".BULL1.BBS.korvalt-old-" + writer + "3", "old plain\r\n");
  dir.WriteFile("BULL1.SCR", "old colour\r\n");
  dir.WriteFile(".BULL1.SCR.korvalt-" + writer + "2", "new colour\r\n");
  EXPECT_EQ(2, Status(StartKorvalt(dir.Root())));
  EXPECT_EQ((std::vector<std::string>{"BULL1.BBS", "BULL1.SCR", "KORVALT.CFG"}), dir.Names());
  EXPECT_EQ("old plain\r\n", dir.ReadFile("BULL1.BBS"));
  EXPECT_EQ("old colour\r\n", dir.ReadFile("BULL1.SCR"));
  EXPECT_EQ(kConfig, dir.ReadFile("KORVALT.CFG"));
}

// Where descriptor fd of process pid leads ("/dev/null", a path); empty when closed.
std::string DescriptorTarget(pid_t pid, int fd) {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), ignored);
}

// Started with <&- >&- 2>&-, as some daemons and wrappers start a program, the
// run's standard descriptors are /dev/null while it waits for the directory (held
// here), so no file it opens takes their numbers; its bulletins hold exactly their
// bytes. A setup so started reads the end of its input there (100), not a directory.
TEST(InterruptedRun, ClosedStandardDescriptorsAreOpenedOnDevNull) {
  const std::string plain = " Korvalt 3.0  Checks Activity On MY BBS Complete log\r\n" + std::string(79, '-') +
                            "\r\nName                  From           Bps  On    Off   Ul Dl Mess Door LogOff\r\n" +
                            std::string(79, '=') + "\r\nNo calls at all to this node\r\n";
  const std::string colour =
      "\x1B[1;36;40m Korvalt 3.0  Checks Activity On MY BBS\x1B[1;36;40m - Complete log\r\n"
      "\x1B[1;34;40m" +
      std::string(79, '\xC4') +
      "\r\n\x1B[1;36;40mName                  From           Bps  On    Off   UL Dl Mess Door "
      "LogOff\r\n\x1B[1;34;40m" +
      std::string(79, '\xCD') + "\r\n\x1B[1;33;40mNo calls at all to this node\r\n";
  const auto closeStandardDescriptors = [] {
    for (int fd : {0, 1, 2}) close(fd);
  };
  TempTree dir;
  dir.WriteFile("KORVALT.CFG", kConfig);
  dir.WriteFile("ACT1", "");
  int held = open(dir.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(0, flock(held, LOCK_EX));
  pid_t run = StartKorvalt(dir.Root(), "/ALL", closeStandardDescriptors);
  bool waiting = false;
  for (int wait = 0; wait < 1000 && !waiting; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int fd = 0; fd < 8 && !waiting; ++fd) waiting = DescriptorTarget(run, fd) == dir.Root();
  }
  EXPECT_TRUE(waiting) << "the run opened the directory to lock it";
  for (int fd : {0, 1, 2}) EXPECT_EQ("/dev/null", DescriptorTarget(run, fd)) << "descriptor " << fd;
  close(held);
  EXPECT_EQ(0, Status(run));
  EXPECT_EQ(plain, dir.ReadFile("BULL1.BBS"));
  EXPECT_EQ(colour, dir.ReadFile("BULL1.SCR"));

  dir.WriteFile("ACTIVITY.001", "");
  EXPECT_EQ(100, Status(StartKorvalt(dir.Root(), "/SETUP", closeStandardDescriptors)));
  EXPECT_EQ(kConfig, dir.ReadFile("KORVALT.CFG"));
}

// A run or setup waits while another holds the directory of KORVALT.CFG.
TEST(InterruptedRun, RunsAndSetupsInOneDirectoryWaitForEachOther) {
  for (const char* word : {"/ALL", "/SETUP"}) {
    TempTree dir;
    dir.WriteFile("KORVALT.CFG", kConfig);
    dir.WriteFile("ACT1", "");
    int held = open(dir.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(0, flock(held, LOCK_EX));
    pid_t child = StartKorvalt(dir.Root(), word);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = 0;
    EXPECT_EQ(0, waitpid(child, &status, WNOHANG)) << word << " went on beside the other";
    EXPECT_FALSE(Exists(dir.Path("BULL1.BBS")));
    close(held);
    int end = Status(child);
    if (std::string_view(word) == "/ALL") {
      EXPECT_EQ(0, end);
      EXPECT_EQ(kBoard, dir.Names());
    }
  }
}

}  // namespace
}  // namespace korvalt::e2e

namespace korvalt::e2e {
namespace {

// The report of a run that gave up waiting for the holder, process pid, of dir.
std::string GaveUpReport(const std::string& dir, pid_t pid) {
  const std::string holder = "another run or setup (process " + std::to_string(pid) + ")";
  return "korvalt: waiting up to 1 second for " + holder + " in " + dir + "\n" +
         "Runtime error 33 at C:\\KORVALT.CFG.\n" + "korvalt: " + dir + ": " + holder +
         " still holds it after 1 second (KORVALT_LOCK_WAIT)\n";
}

RunResult RunWaitingOneSecond(const TempTree& dir) {
  RunOptions options;
  options.Args = {"/ALL"};
  options.ExtraEnv = {"KORVALT_LOCK_WAIT=1"};
  options.TimeLimitSeconds = 30;  // one that waits for ever is killed (137)
  return RunKorvalt(dir.Root(), options);
}

// The environment of a setup in a terminal: drive C: is the scratch directory.
std::vector<std::string> TerminalEnvironment(const TempTree& dir) {
  return {"PATH=/usr/bin:/bin", "TERM=xterm", "LANG=C.UTF-8", "KORVALT_DRIVES=C=" + dir.Root()};
}

bool ShowsTheFirstQuestion(const testing::PtySession& setup) {
  return setup.RowText(10).starts_with("    Name of your BBS : ");
}

// Two runs in one directory: the second says at once that it waits and for whom,
// and gives up after its bound with error 33; a third, with the default bound,
// waits until the first is done, then runs.
TEST(InterruptedRun, ASecondRunWaitsSaysForWhomAndGivesUpAfterItsBound) {
  TempTree dir;
  WriteOldPair(dir);
  HoldingRun first(dir);
  RunResult second = RunWaitingOneSecond(dir);
  EXPECT_EQ(33, second.ExitCode);
  EXPECT_EQ(GaveUpReport(dir.Root(), first.Pid()), second.Stderr);
  EXPECT_EQ("old plain\r\n", dir.ReadFile("BULL1.BBS"));

  pid_t third = StartKorvalt(dir.Root());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  EXPECT_EQ(0, waitpid(third, &status, WNOHANG)) << "the third went on beside the first";
  dir.WriteFile("NEXT", "");
  std::filesystem::rename(dir.Path("NEXT"), dir.Path("ACT1"));  // the third's log, a file that ends
  EXPECT_EQ(0, first.Finish());
  EXPECT_EQ(0, Status(third));
  EXPECT_EQ(kBoard, dir.Names());
  EXPECT_NE(std::string::npos, dir.ReadFile("BULL1.BBS").find("No calls at all to this node\r\n"));
}

// A setup left open in a terminal holds the directory: a run beside it gives up,
// and runs once the setup has ended.
TEST(InterruptedRun, ARunBesideAnOpenSetupGivesUpAndRunsOnceTheSetupHasEnded) {
  TempTree dir;
  WriteOldPair(dir);
  dir.WriteFile("ACT1", "");
  dir.WriteFile("ACTIVITY.001", "");
  testing::PtySession setup(KORVALT_BINARY, {"/SETUP"}, dir.Root(), TerminalEnvironment(dir));
  ASSERT_TRUE(setup.WaitUntil([&](const testing::VtermScreen&) { return ShowsTheFirstQuestion(setup); }))
      << setup.Output();
  RunResult beside = RunWaitingOneSecond(dir);
  EXPECT_EQ(33, beside.ExitCode);
  EXPECT_EQ(GaveUpReport(dir.Root(), setup.Pid()), beside.Stderr);
  EXPECT_EQ("old plain\r\n", dir.ReadFile("BULL1.BBS"));
  setup.Type("\x03");  // Ctrl-C
  EXPECT_EQ(128 + SIGINT, setup.WaitForExit());
  RunResult after = RunWaitingOneSecond(dir);
  EXPECT_EQ(0, after.ExitCode) << after.Stderr;
  EXPECT_EQ("", after.Stderr);
}

// A setup started in a terminal beside a run says in the terminal that it waits
// and for whom, and asks its first question once the run is done.
TEST(InterruptedRun, ASetupInATerminalWaitsForARunThenAsks) {
  TempTree dir;
  WriteOldPair(dir);
  dir.WriteFile("ACTIVITY.001", "");
  HoldingRun run(dir);
  testing::PtySession setup(KORVALT_BINARY, {"/SETUP"}, dir.Root(), TerminalEnvironment(dir));
  const std::string waiting = "korvalt: waiting up to 10 minutes for another run or setup (process " +
                              std::to_string(run.Pid()) + ") in " + dir.Root() + "\r\n";
  EXPECT_TRUE(setup.WaitUntil([&](const testing::VtermScreen&) {
    return setup.Output().find(waiting) != std::string::npos;
  })) << setup.Output();
  setup.Settle(300);
  EXPECT_FALSE(ShowsTheFirstQuestion(setup)) << "asked beside the run";
  EXPECT_EQ(0, run.Finish());
  EXPECT_TRUE(setup.WaitUntil([&](const testing::VtermScreen&) { return ShowsTheFirstQuestion(setup); }))
      << setup.Output();
  setup.Type("\x03");
  EXPECT_EQ(128 + SIGINT, setup.WaitForExit());
}

}  // namespace
}  // namespace korvalt::e2e
