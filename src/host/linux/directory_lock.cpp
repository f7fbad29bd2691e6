/*
 * Takes an exclusive flock on a directory and returns an object whose destructor closes the
 * descriptor, which lets the lock go. LockHostDirectory first tries without waiting; when the
 * directory is held, it looks up the holder in /proc/locks for its messages and tries again
 * through AwaitLock. A directory that cannot be opened or locked gives an object with descriptor
 * -1, so the caller gets something to keep in that case too.
 */
#include "host/linux/directory_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "host/host_error.h"
#include "host/linux/wait_bound.h"

namespace korvalt {

namespace {
constexpr int kRetryMs = 100;

// An flock on the directory, dropped when the directory is closed.
class HostDirectoryLock final : public DirectoryLock {
 public:
  explicit HostDirectoryLock(int fd) : fd_(fd) {}
  ~HostDirectoryLock() override {
    if (fd_ >= 0) close(fd_);
  }
  // Two owners of one descriptor would close it twice.
  HostDirectoryLock(const HostDirectoryLock&) = delete;
  HostDirectoryLock& operator=(const HostDirectoryLock&) = delete;

 private:
  int fd_;
};

enum class LockState { Taken, Held, Unlockable };

// LOCK_NB makes flock answer at once. A signal only repeats the try; EWOULDBLOCK means somebody
// else has the lock, and other errors mean that waiting would not help.
LockState TryLock(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockState::Taken;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? LockState::Held : LockState::Unlockable;
  }
}

// Tries again and again until the lock is taken or the bound has passed.
LockState AwaitLock(int fd, int waitSeconds) {
  Deadline deadline(waitSeconds);
  LockState state = LockState::Held;
  // The last pause is cut to the time left and still followed by a try: with 250 ms left the
  // pauses are about 100, 100 and 50 ms. With no time left at the start, Held comes back without
  // another try.
  for (int left = deadline.RemainingMs(); state == LockState::Held && left > 0; left = deadline.RemainingMs()) {
    // With no descriptors poll is a plain sleep; a signal that ends it early only brings the next
    // try forward.
    poll(nullptr, 0, std::min(left, kRetryMs));
    state = TryLock(fd);
  }
  return state;
}

std::string LocksTable() {
  std::string table;
  int fd = open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return table;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) table.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return table;
}

// Who holds the directory, in the words of the report.
std::string Holder(int fd) {
  struct stat info {};
  // A failed fstat counts like a holder that is not listed: the words then leave out the process
  // number.
  long pid =
      fstat(fd, &info) == 0 ? FlockHolderIn(LocksTable(), major(info.st_dev), minor(info.st_dev), info.st_ino) : 0;
  return pid > 0 ? "another run or setup (process " + std::to_string(pid) + ")" : "another run or setup";
}

void WriteToStandardError(const std::string& line) {
  // write may take only part of the line, so the rest is sent in turn; a failure drops the message
  // and the wait goes on.
  for (std::size_t put = 0; put < line.size();) {
    ssize_t n = write(STDERR_FILENO, line.data() + put, line.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    put += static_cast<std::size_t>(n);
  }
}
}  // namespace

std::unique_ptr<DirectoryLock> LockHostDirectory(const std::string& hostDirectory, std::string_view location,
                                                 int waitSeconds) {
  // An flock belongs to the open file description, so a program started with an inherited
  // descriptor would keep the directory locked after this one closed it; O_CLOEXEC prevents that.
  int fd = open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::make_unique<HostDirectoryLock>(-1);
  auto lock = std::make_unique<HostDirectoryLock>(fd);
  LockState state = TryLock(fd);
  if (state == LockState::Held) {
    const std::string bound = BoundWords(waitSeconds);
    if (waitSeconds > 0) {
      WriteToStandardError("korvalt: waiting up to " + bound + " for " + Holder(fd) + " in " + hostDirectory + "\n");
    }
    state = AwaitLock(fd, waitSeconds);
    if (state == LockState::Held) {
      // Holder is asked again, as the lock may have changed hands during the wait.
      FailWithCode(DosError::kLockViolation, location,
                   hostDirectory + ": " + Holder(fd) + " still holds it after " + bound + " (" +
                       std::string(kWaitSetting) + ")");
    }
  }
  if (state == LockState::Unlockable) return std::make_unique<HostDirectoryLock>(-1);
  return lock;
}

long FlockHolderIn(std::string_view locksTable, unsigned major, unsigned minor, std::uint64_t inode) {
  std::size_t start = 0;
  while (start < locksTable.size()) {
    // A last line without a line end runs to the end of the table.
    std::size_t end = std::min(locksTable.find('\n', start), locksTable.size());
    std::string line(locksTable.substr(start, end - start));
    start = end + 1;
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10952909 0 EOF"; a waiter's line has "->"
    // after the number and is not matched.
    char kind[16] = {};
    long pid = 0;
    unsigned lineMajor = 0;
    unsigned lineMinor = 0;
    std::uint64_t lineInode = 0;
    // The device numbers are hexadecimal and the inode decimal: "fe:00:10952909" reads as 254, 0
    // and 10952909. The width 15 leaves room for the NUL in kind.
    int fields = std::sscanf(line.c_str(), "%*d: %15s %*s %*s %ld %x:%x:%" SCNu64, kind, &pid, &lineMajor, &lineMinor,
                             &lineInode);
    if (fields == 5 && std::string_view(kind) == "FLOCK" && lineMajor == major && lineMinor == minor &&
        lineInode == inode) {
      return pid;
    }
  }
  return 0;
}

}  // namespace korvalt
