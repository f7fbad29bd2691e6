#include "host/linux/interrupts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "host/linux/host_file_system.h"
#include "support/file_calls.h"
#include "support/temp_tree.h"

namespace korvalt {
namespace {

struct ChildEnd {
  int Status = 0;
  std::string TerminalBytes;
};

// Who brings the signal to the child.
enum class Sender { Parent, Child };

// Forks a child that installs the handlers, creates BULL1.BBS in directory as a
// pending file (under a temporary name, as where no unnamed file can be had), sets
// terminal restore bytes, reports ready and waits: for the parent's signal, or for
// the parent's go to raise signal itself.
ChildEnd RunChild(const TempTree& tree, int signal, Sender sender) {
  int ready[2];
  int terminal[2];
  int go[2];
  EXPECT_EQ(0, pipe(go));
  EXPECT_EQ(0, pipe(ready));
  EXPECT_EQ(0, pipe(terminal));
  pid_t child = fork();
  if (child == 0) {
    ::signal(signal, SIG_DFL);  // whatever the test runner ignores
    InstallInterruptHandlers();
    DriveTable drives;
    drives.HostDirectory['C' - 'A'] = tree.Root();
    HostFileSystem files(
        drives, tree.Root(), [](const std::string&) { return std::string(); }, WithoutUnnamedFiles());
    auto file = files.Create("BULL1.BBS", false);
    file->Write("half", 4);
    SetTerminalRestore(terminal[1], nullptr, "\x1B[0m restored");
    if (write(ready[1], "r", 1) != 1) _exit(1);
    char byte = 0;
    if (read(go[0], &byte, 1) != 1) _exit(1);
    raise(signal);
    _exit(1);
  }
  close(ready[1]);
  close(terminal[1]);
  char byte = 0;
  EXPECT_EQ(1, read(ready[0], &byte, 1));
  EXPECT_EQ(2u, std::distance(std::filesystem::directory_iterator(tree.Root()), {})) << "pending file and the old one";
  if (sender == Sender::Parent) {
    kill(child, signal);
  } else {
    EXPECT_EQ(1, write(go[1], "g", 1));
  }
  ChildEnd end;
  waitpid(child, &end.Status, 0);
  char buffer[64];
  ssize_t n;
  while ((n = read(terminal[0], buffer, sizeof buffer)) > 0)
    end.TerminalBytes.append(buffer, static_cast<std::size_t>(n));
  for (int fd : {ready[0], terminal[0], go[0], go[1]}) close(fd);
  return end;
}

void ExpectInterruptCleansUpAndExits(int signal) {
  TempTree tree;
  tree.WriteFile("BULL1.BBS", "old");
  ChildEnd end = RunChild(tree, signal, Sender::Parent);
  ASSERT_TRUE(WIFEXITED(end.Status)) << "signal " << signal;
  EXPECT_EQ(128 + signal, WEXITSTATUS(end.Status));
  EXPECT_EQ("BULL1.BBS\n", tree.Listing(""));
  EXPECT_EQ("old", tree.ReadFile("BULL1.BBS"));
  EXPECT_EQ("\x1B[0m restored", end.TerminalBytes);
}

// Every signal that would end the process, not only the usual three.
TEST(Interrupts, AnInterruptRemovesPendingFilesRestoresTheTerminalAndExits) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGRTMIN}) {
    ExpectInterruptCleansUpAndExits(signal);
  }
}

// On its own, as qemu-user keeps the highest real-time signal for itself
// (scripts/cross-test leaves this one out).
TEST(Interrupts, TheHighestRealTimeSignalIsAnInterruptToo) { ExpectInterruptCleansUpAndExits(SIGRTMAX); }

// SIGILL and SIGTRAP, as the sanitizers leave them to the program.
TEST(Interrupts, AFatalSignalCleansUpAndStillEndsTheProcess) {
  for (int signal : {SIGABRT, SIGILL, SIGTRAP}) {
    TempTree tree;
    tree.WriteFile("BULL1.BBS", "old");
    ChildEnd end = RunChild(tree, signal, Sender::Child);
    ASSERT_TRUE(WIFSIGNALED(end.Status)) << "signal " << signal;
    EXPECT_EQ(signal, WTERMSIG(end.Status));
    EXPECT_EQ("BULL1.BBS\n", tree.Listing(""));
    EXPECT_EQ("\x1B[0m restored", end.TerminalBytes);
  }
}

TEST(Interrupts, ASignalIgnoredAtStartStaysIgnored) {
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  pid_t child = fork();
  if (child == 0) {
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_IGN);  // as under nohup
    InstallInterruptHandlers();
    if (write(ready[1], "r", 1) != 1) _exit(1);
    for (;;) pause();
  }
  char byte = 0;
  ASSERT_EQ(1, read(ready[0], &byte, 1));
  kill(child, SIGHUP);
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(128 + SIGTERM, WEXITSTATUS(status)) << "the hangup did not end it";
  close(ready[0]);
  close(ready[1]);
}

// Past a file size limit a write fails with EFBIG, which the writer reports, instead
// of ending the process by SIGXFSZ.
TEST(Interrupts, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProcess) {
  TempTree tree;
  pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);
    InstallInterruptHandlers();
    rlimit limit{4, 4};
    int fd = open(tree.Path("BIG").c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0 || write(fd, "12345678", 8) != 4) _exit(1);
    _exit(write(fd, "5678", 4) < 0 && errno == EFBIG ? 0 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST(Interrupts, ForgottenSlotsAreReusedAndAFullTableSaysSo) {
  std::vector<int> slots;
  for (int slot; (slot = RegisterPendingFile("/nonexistent/korvalt-slot")) >= 0;) slots.push_back(slot);
  ASSERT_FALSE(slots.empty());
  ForgetPendingFile(slots.back());
  EXPECT_EQ(slots.back(), RegisterPendingFile("/nonexistent/other"));
  for (int slot : slots) ForgetPendingFile(slot);
  EXPECT_EQ(-1, RegisterPendingFile(std::string(5000, 'x').c_str()));
}

}  // namespace
}  // namespace korvalt
