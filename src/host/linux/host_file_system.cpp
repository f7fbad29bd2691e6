#include "host/linux/host_file_system.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "host/host_error.h"
#include "host/linux/directory_listing.h"
#include "host/linux/directory_lock.h"
#include "host/linux/interrupts.h"
#include "host/linux/temporary_files.h"
#include "host/linux/wait_bound.h"
#include "text/file_names.h"
#include "text/strings.h"

namespace korvalt {

namespace {
constexpr int kMaxSymlinkHops = 40;

// write(2) until every byte is written: 0, or the errno of the failure (ENOSPC when
// the file takes no more bytes).
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

bool IsDirectory(const std::string& hostPath) {
  struct stat info {};
  return stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& hostPath) {
  struct stat info {};
  return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The kernel's rule for protected links, as the program follows links itself: in
// a sticky world-writable directory (/tmp, a shared upload directory) only a link
// of this user or of the directory's owner is followed, so that no other user can
// plant one that points the program at a file of theirs to overwrite.
bool MayFollow(const std::string& link, const struct stat& linkInfo) {
  struct stat directory {};
  if (stat(HostDirectoryOf(link).c_str(), &directory) != 0) return false;
  bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || linkInfo.st_uid == geteuid() || linkInfo.st_uid == directory.st_uid;
}

// The file a chain of symbolic links ends at (that file need not exist); a link
// that may not be followed is access denied.
std::string FollowSymlinks(std::string hostPath, std::string_view location) {
  const std::string named = hostPath;
  for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
    struct stat info {};
    if (lstat(hostPath.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return hostPath;
    if (!MayFollow(hostPath, info)) FailOnHostFile(DosError::kAccessDenied, EACCES, location, hostPath);
    char target[PATH_MAX];
    ssize_t length = readlink(hostPath.c_str(), target, sizeof target);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) return hostPath;
    std::string next(target, static_cast<std::size_t>(length));
    hostPath = next.front() == '/' ? next : HostDirectoryOf(hostPath) + "/" + next;
  }
  FailWithErrno(ELOOP, HostOperation::Create, location, named);
}

// The name of the effective user, or the number where the user database has none.
std::string EffectiveUserName() {
  uid_t uid = geteuid();
  char buffer[4096];
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) return found->pw_name;
  return "user " + std::to_string(uid);
}

// open(2), tried again when a signal (a terminal resize) interrupts the wait on a
// FIFO; new files get 0666 less the umask.
int OpenFile(const std::string& hostPath, int flags) {
  for (;;) {
    int fd = open(hostPath.c_str(), flags | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// A file read in turn, or a part of a regular file read at its own offsets. A FIFO
// is read without blocking, each wait for its next bytes bounded, so that a writer
// that is missing or silent cannot hold the run.
class HostInputFile final : public InputFile {
 public:
  HostInputFile(int fd, std::string_view location, std::string hostPath)
      : fd_(fd), location_(location), host_(std::move(hostPath)) {}
  ~HostInputFile() override {
    if (fd_ >= 0) close(fd_);
  }

  // Tried again when a signal interrupts it.
  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      if (fifoWaitSeconds_ >= 0) AwaitFifo();
      ssize_t n = ReadAtPosition(buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR && errno != EAGAIN) FailWithErrno(errno, HostOperation::Read, location_, host_);
    }
  }

  std::optional<std::uint64_t> PartedSize() override {
    struct stat info {};
    if (part_ || fifoWaitSeconds_ >= 0 || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
  }

  // On an open file of its own (through /proc, else a duplicate), so that its
  // read-ahead follows its own offsets.
  std::unique_ptr<InputFile> Part(std::uint64_t from, std::uint64_t to) override {
    std::string self = "/proc/self/fd/" + std::to_string(fd_);
    int fd = OpenFile(self, O_RDONLY | O_NOCTTY);
    if (fd < 0) fd = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) FailWithErrno(errno, HostOperation::Open, location_, host_);
    auto part = std::make_unique<HostInputFile>(fd, location_, host_);
    part->part_ = PartRange{from, to};
    posix_fadvise(fd, static_cast<off_t>(from), static_cast<off_t>(to - from), POSIX_FADV_SEQUENTIAL);
    return part;
  }

  void Close() override {
    int fd = std::exchange(fd_, -1);
    if (fd >= 0 && close(fd) != 0 && errno != EINTR) FailWithErrno(errno, HostOperation::Read, location_, host_);
  }

  // For a FIFO opened without blocking: each wait for bytes lasts at most seconds.
  void BoundFifoWaits(int seconds) { fifoWaitSeconds_ = seconds; }

 private:
  // Until bytes or the end are there. A FIFO that no writer has opened yet shows
  // neither (poll(2) reports its end only after a writer has come and gone).
  void AwaitFifo() {
    Deadline deadline(fifoWaitSeconds_);
    pollfd ready{fd_, POLLIN, 0};
    for (int left = deadline.RemainingMs(); left > 0; left = deadline.RemainingMs()) {
      int n = poll(&ready, 1, left);
      if (n > 0) return;
      if (n < 0 && errno != EINTR) FailWithErrno(errno, HostOperation::Read, location_, host_);
    }
    FailWithCode(DosError::kReadFault, location_,
                 host_ + ": nothing came through the FIFO for " + BoundWords(fifoWaitSeconds_) + " (" +
                     std::string(kWaitSetting) + ")");
  }

  // The next bytes of the file, or of the part: read(2) or pread(2).
  ssize_t ReadAtPosition(char* buffer, std::size_t size) {
    if (!part_) return read(fd_, buffer, size);
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, part_->End - part_->Next));
    if (wanted == 0) return 0;
    ssize_t n = pread(fd_, buffer, wanted, static_cast<off_t>(part_->Next));
    if (n > 0) part_->Next += static_cast<std::uint64_t>(n);
    return n;
  }

  struct PartRange {
    std::uint64_t Next;
    std::uint64_t End;
  };

  int fd_;
  std::string location_;
  std::string host_;
  int fifoWaitSeconds_ = -1;       // -1: not a FIFO, reads block
  std::optional<PartRange> part_;  // of a part: the bytes still to read
};

// Only a regular file or a FIFO is read: a device (/dev/zero, a terminal) could be
// read for ever, and opening one can change it (a serial line, a tape).
void RefuseUnreadableKind(const struct stat& info, std::string_view dosName, const std::string& host) {
  if (S_ISDIR(info.st_mode)) FailOnHostFile(DosError::kAccessDenied, EISDIR, dosName, host);
  if (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode)) return;
  FailWithCode(DosError::kAccessDenied, dosName, host + ": neither a regular file nor a FIFO");
}

// Links the open file fd, which has no name, in under name: through /proc, or, where
// /proc is missing, with AT_EMPTY_PATH.
int LinkUnnamed(int fd, const char* name) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno == ENOENT ? linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) : -1;
}

// A file that Commit puts in place over its target: an unnamed file in the target's
// directory, which gets a temporary name only at commit (or from the start where
// the file system has no unnamed files), so that a run killed outright leaves no
// name behind. A target that is not a regular file (a device, a FIFO) is written
// straight into instead.
//
// Commit goes in steps, so that two files can be committed as a pair: Prepare
// (every byte written and flushed, the temporary name given), KeepOldAside (a
// second name, a hard link, for the old file), Publish (the new one renamed over
// the target), then Settle (the old file's second name removed) or PutBack (the
// old file renamed back). As the old file keeps a name until Settle, no rename
// frees its blocks, and a writer killed between two renames leaves it where the
// next run can put it back (temporary_files.h). A file system without hard links
// gets the plain rename: there the old file cannot be put back.
class HostOutputFile final : public OutputFile {
 public:
  HostOutputFile(std::string_view location, std::string hostPath, bool flushToDisk, const FileCalls& calls)
      : location_(location), host_(std::move(hostPath)), flushToDisk_(flushToDisk), calls_(calls) {}
  ~HostOutputFile() override {
    if (fd_ >= 0) close(fd_);
    if (named_) unlink(temporary_.c_str());
    if (!placed_) DropOldAside();  // still a second name of the file in place
    ForgetPendingFile(pendingSlot_);
  }

  void OpenDirect(const std::string& target) {
    fd_ = OpenFile(target, O_WRONLY | O_TRUNC);
    if (fd_ < 0) FailWithErrno(errno, HostOperation::Create, location_, host_);
  }

  // A new file beside target; it takes the permission bits and owner of existing.
  // Temporary files of target that a killed writer left are removed first.
  void OpenReplacement(const std::string& target, const struct stat* existing) {
    target_ = target;
    RemoveAbandonedTemporaries(target, location_);
    fd_ = calls_.OpenUnnamed(HostDirectoryOf(target).c_str(), O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      fd_ = UnderTemporaryName([](const char* name) { return OpenFile(name, O_WRONLY | O_CREAT | O_EXCL); });
    } else if (fd_ < 0) {
      FailToCreateIn(errno);
    }
    if (existing != nullptr) {
      // Only root may give a file away; otherwise it belongs to the writer. The
      // owner goes first, as changing it may clear set-id bits.
      if (fchown(fd_, existing->st_uid, existing->st_gid) != 0) errno = 0;
      fchmod(fd_, existing->st_mode & 07777);
    }
  }

  // After a failure nothing more is written: the file is never committed.
  void Write(const char* data, std::size_t size) override {
    if (failedErrno_ != 0) Fail(failedErrno_);
    int err = WriteAll(fd_, data, size);
    if (err != 0) Fail(err);
  }

  // Without waiting for the disk, nor for the writer (see OutputFile).
  void SendWritten() override {
    if (fd_ >= 0) sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  }

  void Commit() override {
    if (settled_) return;
    Prepare();
    InterruptsHeld held;
    KeepOldAside();
    Publish();
    Settle();
  }

  // Every byte written (to disk when asked), the file closed and, when it replaces
  // a target, under its temporary name.
  void Prepare() {
    if (fd_ < 0) return;
    if (failedErrno_ != 0) Fail(failedErrno_);  // never a half-written file in place
    bool direct = target_.empty();
    if (flushToDisk_ && fsync(fd_) != 0 && !(direct && (errno == EINVAL || errno == EROFS))) {
      FailWithErrno(errno, HostOperation::Write, location_, host_);
    }
    if (!direct && !named_) UnderTemporaryName([this](const char* name) { return LinkUnnamed(fd_, name); });
    int fd = std::exchange(fd_, -1);
    if (close(fd) != 0 && errno != EINTR) FailWithErrno(errno, HostOperation::Write, location_, host_);
  }

  // A second name for the old file, so that the rename over it keeps it.
  void KeepOldAside() {
    if (!named_) return;  // a device, written already
    for (;;) {
      std::string aside = TemporaryNameFor(target_, TemporaryKind::OldAside);
      if (calls_.Link(target_.c_str(), aside.c_str()) == 0) {
        aside_ = std::move(aside);
        old_ = Old::Aside;
        return;
      }
      if (errno != EEXIST) {
        old_ = errno == ENOENT ? Old::None : Old::Lost;
        return;
      }
    }
  }

  // Puts the prepared file in place, renamed over the old one.
  void Publish() {
    if (!named_) return;
    if (calls_.Rename(temporary_.c_str(), target_.c_str()) != 0) {
      int err = errno;
      DropOldAside();
      FailWithErrno(err, HostOperation::Create, location_, host_);
    }
    named_ = false;
    placed_ = true;
  }

  // Undoes Publish: the old file back in place (or none, as before). Where it
  // cannot be renamed back it keeps its second name rather than be lost.
  void PutBack() {
    if (!placed_) return;
    if (old_ == Old::Aside) calls_.Rename(aside_.c_str(), target_.c_str());
    if (old_ == Old::None) unlink(target_.c_str());
    aside_.clear();
    placed_ = false;
  }

  // Ends a commit: the old file gone, the change made durable when asked.
  void Settle() {
    DropOldAside();
    named_ = false;
    ForgetPendingFile(std::exchange(pendingSlot_, -1));
    if (flushToDisk_ && !target_.empty()) SyncDirectory();
    settled_ = true;
  }

 private:
  // The old file under the target: kept aside, none at all, or lost to the
  // rename (no second name could be had).
  enum class Old { Aside, None, Lost };

  void DropOldAside() {
    if (!aside_.empty()) unlink(aside_.c_str());
    aside_.clear();
  }

  // A new file refused in the target's directory: where the directory may not be
  // written, the report names it rather than the target.
  [[noreturn]] void FailToCreateIn(int err) const {
    if (err != EACCES) FailWithErrno(err, HostOperation::Create, location_, host_);
    FailWithCode(DosError::kAccessDenied, location_,
                 HostDirectoryOf(target_) + ": directory not writable by " + EffectiveUserName());
  }

  [[noreturn]] void Fail(int err) {
    failedErrno_ = err;
    FailWithErrno(err, HostOperation::Write, location_, host_);
  }

  // Gives the file a fresh temporary name beside the target through make (a result
  // of 0 or more on success), first registered for removal on an interrupt.
  template <typename Make>
  int UnderTemporaryName(Make make) {
    for (;;) {
      temporary_ = TemporaryNameFor(target_, TemporaryKind::Written);
      pendingSlot_ = RegisterPendingFile(temporary_.c_str());
      int result = make(temporary_.c_str());
      if (result >= 0) {
        named_ = true;
        return result;
      }
      int err = errno;
      ForgetPendingFile(std::exchange(pendingSlot_, -1));
      if (err != EEXIST) FailToCreateIn(err);
    }
  }

  // Makes the rename itself durable; a directory that cannot be synced is left as is.
  void SyncDirectory() const {
    int fd = open(HostDirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
  }

  std::string location_;
  std::string host_;
  bool flushToDisk_;
  FileCalls calls_;
  int fd_ = -1;
  int pendingSlot_ = -1;
  std::string target_;     // empty for a file written straight into
  std::string temporary_;  // while named_: the name the file has
  bool named_ = false;
  std::string aside_;  // while not empty: the old file's second name
  Old old_ = Old::Lost;
  bool placed_ = false;  // Published and neither settled nor put back
  bool settled_ = false;
  int failedErrno_ = 0;  // the error of a failed Write
};

// A scratch file: an unnamed file, read back with pread from its start.
class HostScratchFile final : public ScratchFile {
 public:
  HostScratchFile(int fd, std::string_view location) : fd_(fd), location_(location) {}
  ~HostScratchFile() override { close(fd_); }
  HostScratchFile(const HostScratchFile&) = delete;
  HostScratchFile& operator=(const HostScratchFile&) = delete;

  void Write(const char* data, std::size_t size) override {
    int err = WriteAll(fd_, data, size);
    if (err != 0) FailWithErrno(err, HostOperation::Write, location_, location_);
  }

  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t n = pread(fd_, buffer, size, read_);
      if (n >= 0) {
        read_ += n;
        return static_cast<std::size_t>(n);
      }
      if (errno != EINTR) FailWithErrno(errno, HostOperation::Read, location_, location_);
    }
  }

 private:
  int fd_;
  std::string location_;
  off_t read_ = 0;
};

}  // namespace

FileCalls SystemFileCalls() {
  return FileCalls{
      [](const char* directory, int flags, mode_t mode) { return open(directory, flags | O_TMPFILE, mode); },
      [](const char* from, const char* to) { return rename(from, to); },
      [](const char* from, const char* to) { return link(from, to); },
  };
}

HostFileSystem::HostFileSystem(DriveTable drives, std::string workingDirectory, EnvironmentLookup environment,
                               FileCalls calls)
    : drives_(std::move(drives)),
      current_(CurrentLocation(drives_, workingDirectory)),
      environment_(std::move(environment)),
      calls_(std::move(calls)),
      waitSeconds_(WaitBoundSeconds(environment_(std::string(kWaitSetting)))) {}

std::string HostFileSystem::HostPath(std::string_view dosName) const {
  if (dosName.find('\0') != std::string_view::npos) return "";
  return HostPathFor(drives_, ResolveDosPath(dosName, current_), current_, dosName).value_or("");
}

std::unique_ptr<InputFile> HostFileSystem::OpenForReading(std::string_view dosName) {
  std::string host = HostPath(dosName);
  if (host.empty()) FailWithCode(DosError::kPathNotFound, dosName, UnmappedExplanation(dosName));
  struct stat info {};
  if (stat(host.c_str(), &info) == 0) RefuseUnreadableKind(info, dosName, host);
  // Without blocking, as a FIFO would wait in open(2) for a writer for ever.
  int fd = OpenFile(host, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT && !IsDirectory(HostDirectoryOf(host)))
      FailOnHostFile(DosError::kPathNotFound, err, dosName, host);
    FailWithErrno(err, HostOperation::Open, dosName, host);
  }
  auto file = std::make_unique<HostInputFile>(fd, dosName, host);
  if (fstat(fd, &info) != 0) FailWithErrno(errno, HostOperation::Open, dosName, host);
  RefuseUnreadableKind(info, dosName, host);
  if (S_ISFIFO(info.st_mode)) {
    file->BoundFifoWaits(waitSeconds_);
  } else {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return file;
}

HostFileSystem::CreateTarget HostFileSystem::TargetOfCreate(std::string_view dosName) const {
  std::string host = HostPath(dosName);
  if (host.empty()) FailWithCode(DosError::kPathNotFound, dosName, UnmappedExplanation(dosName));
  return TargetOfHostFile(dosName, std::move(host));
}

HostFileSystem::CreateTarget HostFileSystem::TargetOfHostFile(std::string_view dosName, std::string host) const {
  CreateTarget target;
  target.Host = std::move(host);
  target.Target = FollowSymlinks(target.Host, dosName);
  target.Exists = stat(target.Target.c_str(), &target.Existing) == 0;
  if (!target.Exists) {
    // The path may stop short of the file (a missing directory, a file on the
    // way, a directory that may not be searched): its own reason is reported.
    if (errno != ENOENT) FailWithErrno(errno, HostOperation::Create, dosName, target.Host);
    if (!IsDirectory(HostDirectoryOf(target.Target))) {
      FailOnHostFile(DosError::kPathNotFound, ENOENT, dosName, target.Host);
    }
  } else if (S_ISDIR(target.Existing.st_mode)) {
    FailOnHostFile(DosError::kAccessDenied, EISDIR, dosName, target.Host);
  } else if (S_ISREG(target.Existing.st_mode)) {
    // A file that may not be written is not replaced either, as DOS refuses it. A
    // file with no write bit at all counts as read-only also for root, as a DOS
    // read-only attribute does.
    if ((target.Existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      FailOnHostFile(DosError::kAccessDenied, EACCES, dosName, target.Host);
    }
    if (access(target.Target.c_str(), W_OK) != 0) FailWithErrno(errno, HostOperation::Create, dosName, target.Host);
  }
  return target;
}

std::unique_ptr<OutputFile> HostFileSystem::Create(std::string_view dosName, bool flushToDisk) {
  return CreateAt(dosName, TargetOfCreate(dosName), flushToDisk);
}

std::unique_ptr<OutputFile> HostFileSystem::CreateOnHost(std::string_view hostPath, bool flushToDisk) {
  if (hostPath.empty() || hostPath.find('\0') != std::string_view::npos) {
    FailWithCode(DosError::kPathNotFound, hostPath, "no host path can be empty or hold a NUL byte");
  }
  return CreateAt(hostPath, TargetOfHostFile(hostPath, std::string(hostPath)), flushToDisk);
}

std::unique_ptr<ScratchFile> HostFileSystem::CreateScratch(std::string_view besideHostPath) {
  std::string directory = HostDirectoryOf(std::string(besideHostPath));
  int fd = calls_.OpenUnnamed(directory.c_str(), O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    std::string name = directory + "/.korvalt-scratch-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) unlink(name.c_str());
  }
  if (fd < 0) FailWithErrno(errno, HostOperation::Create, besideHostPath, besideHostPath);
  return std::make_unique<HostScratchFile>(fd, besideHostPath);
}

std::unique_ptr<OutputFile> HostFileSystem::CreateAt(std::string_view dosName, const CreateTarget& target,
                                                     bool flushToDisk) {
  auto file = std::make_unique<HostOutputFile>(dosName, target.Host, flushToDisk, calls_);
  if (!target.Exists) {
    file->OpenReplacement(target.Target, nullptr);
  } else if (!S_ISREG(target.Existing.st_mode)) {
    file->OpenDirect(target.Target);
  } else {
    file->OpenReplacement(target.Target, &target.Existing);
  }
  return file;
}

void HostFileSystem::CheckCreate(std::string_view dosName) {
  CreateTarget target = TargetOfCreate(dosName);
  bool direct = target.Exists && !S_ISREG(target.Existing.st_mode);
  // A replacement is made in the target's directory, where a file must be allowed.
  const std::string written = direct ? target.Target : HostDirectoryOf(target.Target);
  if (faccessat(AT_FDCWD, written.c_str(), direct ? W_OK : W_OK | X_OK, AT_EACCESS) != 0) {
    FailWithErrno(errno, HostOperation::Create, dosName, target.Host);
  }
}

std::string HostFileSystem::UnmappedExplanation(std::string_view dosName) const {
  if (dosName.find('\0') != std::string_view::npos) return "the name holds a NUL byte, which no host path can";
  char drive = ResolveDosPath(dosName, current_).Drive;
  bool isDrive = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
  if (!isDrive || !drives_.HostDirectory[static_cast<std::size_t>((drive | 0x20) - 'a')].empty()) return "";
  return std::string("drive ") + drive + ": is no host directory (KORVALT_DRIVES)";
}

void HostFileSystem::CommitTogether(OutputFile& first, OutputFile& second) {
  auto& one = dynamic_cast<HostOutputFile&>(first);
  auto& other = dynamic_cast<HostOutputFile&>(second);
  one.Prepare();
  other.Prepare();
  InterruptsHeld held;  // an interrupt between the two would leave a mixed pair
  one.KeepOldAside();
  other.KeepOldAside();  // so that nothing but the two renames lies between them
  one.Publish();
  try {
    other.Publish();
  } catch (const RuntimeError&) {
    one.PutBack();
    throw;
  }
  one.Settle();
  other.Settle();
}

std::string HostFileSystem::WrittenFileOf(std::string_view dosName) const {
  std::string host = dosName.empty() ? std::string() : HostPath(dosName);
  if (host.empty()) return host;
  try {
    return FollowSymlinks(host, dosName);
  } catch (const RuntimeError&) {
    return "";  // a link that may not be followed: Create refuses it, and nothing of it is cleared
  }
}

void HostFileSystem::ClearLeftovers(std::string_view first, std::string_view second) {
  const std::string one = WrittenFileOf(first);
  const std::string other = WrittenFileOf(second);
  if (!one.empty() && !other.empty()) PutBackUnfinishedPair(one, other, first);
  if (!one.empty()) RemoveAbandonedTemporaries(one, first);
  if (!other.empty()) RemoveAbandonedTemporaries(other, second);
}

std::unique_ptr<DirectoryLock> HostFileSystem::LockDirectoryOf(std::string_view dosName) {
  std::string host = HostPath(dosName);
  return LockHostDirectory(host.empty() ? host : HostDirectoryOf(host), dosName, waitSeconds_);
}

std::string HostFileSystem::FullPath(std::string_view name) { return DosFullPath(name, current_); }

bool HostFileSystem::NamesRegularFile(std::string_view dosName) const {
  std::string host = HostPath(dosName);
  return !host.empty() && IsRegularFile(host);
}

bool HostFileSystem::MatchesSomeFile(std::string_view dosPattern) const {
  std::size_t nameStart = DirectoryLength(dosPattern);
  std::string directory = HostPath(dosPattern.substr(0, nameStart));
  if (directory.empty()) return false;
  std::string_view pattern = dosPattern.substr(nameStart);
  bool matched = false;
  VisitDirectoryNames(directory, dosPattern, [&](std::string_view name) {
    matched = matched || (MatchesWildcard(pattern, name) && IsRegularFile(directory + "/" + std::string(name)));
  });
  return matched;
}

std::string HostFileSystem::FindFile(std::string_view name, std::string_view directoryList) {
  bool wildcard = HasWildcard(name);
  for (const std::string& candidate : FindFileCandidates(name, directoryList)) {
    if (wildcard ? MatchesSomeFile(candidate) : NamesRegularFile(candidate)) return candidate;
  }
  return "";
}

std::string HostFileSystem::EnvValue(std::string_view name) {
  if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string_view::npos) return "";
  return environment_(UpperCased(name));
}

FileFacts HostFileSystem::Facts(std::string_view dosName) {
  FileFacts facts;
  facts.HostPath = HostPath(dosName);
  struct stat info {};
  if (facts.HostPath.empty() || stat(facts.HostPath.c_str(), &info) != 0) return facts;
  if (S_ISREG(info.st_mode)) {
    facts.Is = FileFacts::Kind::File;
    facts.Size = static_cast<std::uint64_t>(info.st_size);
  } else {
    facts.Is = S_ISDIR(info.st_mode) ? FileFacts::Kind::Directory : FileFacts::Kind::Other;
  }
  int writeMode = facts.Is == FileFacts::Kind::Directory ? W_OK | X_OK : W_OK;
  facts.Readable = faccessat(AT_FDCWD, facts.HostPath.c_str(), R_OK, AT_EACCESS) == 0;
  facts.Writable = faccessat(AT_FDCWD, facts.HostPath.c_str(), writeMode, AT_EACCESS) == 0;
  return facts;
}

std::vector<DriveMapping> HostFileSystem::Drives() {
  std::vector<DriveMapping> drives;
  for (std::size_t index = 0; index < drives_.HostDirectory.size(); ++index) {
    if (!drives_.HostDirectory[index].empty()) {
      drives.push_back({static_cast<char>('A' + index), drives_.HostDirectory[index]});
    }
  }
  return drives;
}

std::unique_ptr<HostFileSystem> ProcessFileSystem() {
  const char* setting = std::getenv("KORVALT_DRIVES");
  DriveTable drives = DrivesFromSetting(setting != nullptr ? setting : "");
  // Working directories come back from getcwd with links resolved; so must the drives.
  for (std::string& directory : drives.HostDirectory) {
    if (directory.empty()) continue;
    if (char* real = realpath(directory.c_str(), nullptr)) {
      directory = real;
      std::free(real);
    }
  }
  char* cwd = getcwd(nullptr, 0);
  std::string workingDirectory = cwd != nullptr ? cwd : "/";
  std::free(cwd);
  return std::make_unique<HostFileSystem>(std::move(drives), std::move(workingDirectory), [](const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return std::string(value != nullptr ? value : "");
  });
}

}  // namespace korvalt
