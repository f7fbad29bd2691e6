#include "host/linux/directory_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "host/host_error.h"
#include "support/temp_tree.h"

namespace korvalt {
namespace {

TEST(DirectoryLock, IsFoundByDeviceAndInodeAmongTheLocksTable) {
  const std::string table =
      "1: POSIX  ADVISORY  WRITE 111 fe:00:42 0 EOF\n"
      "2: FLOCK  ADVISORY  WRITE 222 fe:01:42 0 EOF\n"
      "3: FLOCK  ADVISORY  WRITE 333 fe:00:42 0 EOF\n"
      "4: FLOCK  ADVISORY  READ 555 103:05:7 0 EOF\n"
      "4: -> FLOCK  ADVISORY  WRITE 666 103:05:77 0 EOF\n"
      "5: OFDLCK ADVISORY  READ -1 fe:00:9 0 EOF\n"
      "6: FLOCK  ADVISORY  WRITE 777 00:2d:18446744073709551557 0 EOF";  // a 64-bit inode (XFS, btrfs)
  struct Case {
    unsigned Major, Minor;
    std::uint64_t Inode;
    long Holder;
  };
  // Not found: an inode with only a waiter (77), a record lock (9), an inode with no lock (43).
  const Case cases[] = {
      {0xfe, 0, 42, 333},
      {0xfe, 1, 42, 222},
      {0x103, 5, 7, 555},
      {0x103, 5, 77, 0},
      {0xfe, 0, 9, 0},
      {0xfe, 0, 43, 0},
      {0, 0x2d, 18446744073709551557u, 777},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Holder, FlockHolderIn(table, c.Major, c.Minor, c.Inode)) << c.Major << ":" << c.Minor << ":" << c.Inode;
  }
  EXPECT_EQ(0, FlockHolderIn("", 0xfe, 0, 42));
}

class DirectoryLockTest : public testing::Test {
 protected:
  // Another open of the directory, as another process has it.
  int OpenDirectory() {
    int fd = open(tree_.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    return fd;
  }

  TempTree tree_;
};

// Exclusive: while it is held, not even a shared lock can be had.
TEST_F(DirectoryLockTest, KeepEveryOtherLockOut) {
  auto lock = LockHostDirectory(tree_.Root(), "C:\\KORVALT.CFG", 0);
  int other = OpenDirectory();
  EXPECT_NE(0, flock(other, LOCK_SH | LOCK_NB));
  lock.reset();
  EXPECT_EQ(0, flock(other, LOCK_SH | LOCK_NB));
  close(other);
}

TEST_F(DirectoryLockTest, HeldElsewhereAfterTheBoundIsError33NamingTheDirectoryAndTheHolder) {
  int held = OpenDirectory();
  ASSERT_EQ(0, flock(held, LOCK_EX));
  try {
    LockHostDirectory(tree_.Root(), "C:\\KORVALT.CFG", 0);
    ADD_FAILURE() << "taken while held";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(33, error.Code());
    EXPECT_EQ("C:\\KORVALT.CFG", error.Location());
    EXPECT_EQ(tree_.Root() + ": another run or setup (process " + std::to_string(getpid()) +
                  ") still holds it after 0 seconds (KORVALT_LOCK_WAIT)",
              error.Explanation());
  }
  close(held);
}

// The holder, a process of its own, lets go while the lock waits: the lock is
// taken, and the wait was said on standard error.
TEST_F(DirectoryLockTest, AWaitSaysSoAndEndsWhenTheHolderLetsGo) {
  int ready[2];
  ASSERT_EQ(0, pipe(ready));
  pid_t holder = fork();
  if (holder == 0) {
    int fd = OpenDirectory();
    if (flock(fd, LOCK_EX) != 0 || write(ready[1], "r", 1) != 1) _exit(1);
    usleep(300 * 1000);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(1, read(ready[0], &byte, 1));
  testing::internal::CaptureStderr();
  auto lock = LockHostDirectory(tree_.Root(), "C:\\KORVALT.CFG", 10);
  EXPECT_EQ("korvalt: waiting up to 10 seconds for another run or setup (process " + std::to_string(holder) + ") in " +
                tree_.Root() + "\n",
            testing::internal::GetCapturedStderr());
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the holder let go by ending";
  close(ready[0]);
  close(ready[1]);
}

// A directory that cannot be opened is not held, and the run goes on.
TEST_F(DirectoryLockTest, NoDirectoryHoldsNothing) {
  for (const std::string& directory : {std::string(), tree_.Path("missing")}) {
    EXPECT_NE(nullptr, LockHostDirectory(directory, "C:\\KORVALT.CFG", 0)) << directory;
  }
}

}  // namespace
}  // namespace korvalt
