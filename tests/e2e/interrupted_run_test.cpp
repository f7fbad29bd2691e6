// A bulletin run stopped by a signal while it writes: the earlier bulletins stay
// whole, nothing half-written is left, and the exit status is 128 + signal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "e2e/e2e_support.h"

namespace korvalt::e2e {
namespace {

const std::string kConfig =
    "MY BBS\r\n1\r\nACT1\r\nBULL1\r\nN\r\n"
    "3\r\n1\r\n2\r\n4\r\n5\r\n6\r\n7\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";

// Starts the binary in dir with drive C: there, no terminal, the interrupt
// signals at their defaults whatever the test runner ignores.
pid_t StartKorvalt(const std::string& dir) {
  std::string drives = "KORVALT_DRIVES=C=" + dir;
  pid_t child = fork();
  if (child == 0) {
    for (int interrupt : {SIGINT, SIGTERM, SIGHUP}) ::signal(interrupt, SIG_DFL);
    int devNull = open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2}) dup2(devNull, fd);
    if (chdir(dir.c_str()) != 0) _exit(127);
    putenv(drives.data());
    execl(KORVALT_BINARY, KORVALT_BINARY, "/ALL", static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

// Names in dir that begin with ".": files being written under a temporary name.
int TemporaryFiles(const TempTree& dir) {
  int count = 0;
  for (const std::string& name : dir.Names()) count += name.front() == '.' ? 1 : 0;
  return count;
}

TEST(InterruptedRun, LeavesTheEarlierBulletinsWholeAndNothingHalfWritten) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    TempTree dir;
    dir.WriteFile("KORVALT.CFG", kConfig);
    dir.WriteFile("BULL1.BBS", "old plain\r\n");
    dir.WriteFile("BULL1.SCR", "old colour\r\n");
    // The log is a FIFO kept open and left without an end, so the run waits in mid-log.
    ASSERT_EQ(0, mkfifo(dir.Path("ACT1").c_str(), 0644));
    int log = open(dir.Path("ACT1").c_str(), O_RDWR);
    ASSERT_GE(log, 0);
    std::string start = std::string(79, '-') + "\r\n" +
                        "14:02 JOHN SMITH [2] - DALLAS, TX at 9600 baud on Tue 03-14-95\r\n";
    ASSERT_EQ(static_cast<ssize_t>(start.size()), write(log, start.data(), start.size()));

    pid_t child = StartKorvalt(dir.Root());
    for (int wait = 0; wait < 1000 && TemporaryFiles(dir) < 2; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(2, TemporaryFiles(dir)) << "both bulletins being written";
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    close(log);

    ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal;
    EXPECT_EQ(128 + signal, WEXITSTATUS(status));
    EXPECT_EQ((std::vector<std::string>{"ACT1", "BULL1.BBS", "BULL1.SCR", "KORVALT.CFG"}), dir.Names());
    EXPECT_EQ("old plain\r\n", dir.ReadFile("BULL1.BBS"));
    EXPECT_EQ("old colour\r\n", dir.ReadFile("BULL1.SCR"));
  }
}

}  // namespace
}  // namespace korvalt::e2e
