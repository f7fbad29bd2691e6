#include "platform/host_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/write_behind.h"
#include "platform/directory_listing.h"
#include "platform/host_error.h"
#include "platform/interrupts.h"
#include "text/file_names.h"
#include "text/strings.h"

namespace korvalt {

namespace {
constexpr int kMaxSymlinkHops = 40;
constexpr std::size_t kMaxTemporaryBase = 200;  // keeps the temporary name under NAME_MAX

std::string DirectoryOf(const std::string& hostPath) {
  std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string BaseNameOf(const std::string& hostPath) { return hostPath.substr(hostPath.rfind('/') + 1); }

bool IsDirectory(const std::string& hostPath) {
  struct stat info {};
  return stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& hostPath) {
  struct stat info {};
  return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The file a chain of symbolic links ends at (that file need not exist).
std::string FollowSymlinks(std::string hostPath, std::string_view location) {
  for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
    struct stat info {};
    if (lstat(hostPath.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return hostPath;
    char target[PATH_MAX];
    ssize_t length = readlink(hostPath.c_str(), target, sizeof target);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) return hostPath;
    std::string next(target, static_cast<std::size_t>(length));
    hostPath = next.front() == '/' ? next : DirectoryOf(hostPath) + "/" + next;
  }
  FailWithErrno(ELOOP, HostOperation::Create, location);
}

// "*" any run of bytes, "?" any one byte, letters without regard to case.
bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starAt = std::string_view::npos;
  std::size_t resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameIgnoringCase(pattern.substr(p, 1), name.substr(n, 1)))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// open(2), tried again when a signal (a terminal resize) interrupts the wait on a
// FIFO; new files get 0666 less the umask.
int OpenFile(const std::string& hostPath, int flags) {
  for (;;) {
    int fd = open(hostPath.c_str(), flags | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

class HostInputFile final : public InputFile {
 public:
  HostInputFile(int fd, std::string_view location) : fd_(fd), location_(location) {}
  ~HostInputFile() override {
    if (fd_ >= 0) close(fd_);
  }

  std::size_t Read(char* buffer, std::size_t size) override {
    return Retried([&] { return read(fd_, buffer, size); });
  }

  void Close() override {
    int fd = std::exchange(fd_, -1);
    if (fd >= 0 && close(fd) != 0 && errno != EINTR) FailWithErrno(errno, HostOperation::Read, location_);
  }

  std::uint64_t SizeForParts() override { return sizeForParts_; }

  std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    return Retried([&] { return pread(fd_, buffer, size, static_cast<off_t>(offset)); });
  }

  // A regular file of this size can be read in parts.
  void AllowParts(std::uint64_t size) { sizeForParts_ = size; }

 private:
  // A read, tried again when a signal interrupts it.
  template <typename ReadCall>
  std::size_t Retried(ReadCall readCall) {
    for (;;) {
      ssize_t n = readCall();
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) FailWithErrno(errno, HostOperation::Read, location_);
    }
  }

  int fd_;
  std::string location_;
  std::uint64_t sizeForParts_ = 0;
};

// Writes either under a temporary name that Commit renames over the target, or,
// for a target that is not a regular file (a device, a FIFO), straight into it.
// A temporary file is written behind, on a thread of its own; a device is written
// at once, as it may block or refuse.
class HostOutputFile final : public OutputFile {
 public:
  HostOutputFile(std::string_view location, bool flushToDisk) : location_(location), flushToDisk_(flushToDisk) {}
  ~HostOutputFile() override {
    behind_.reset();
    if (fd_ >= 0) close(fd_);
    if (!temporary_.empty() && !committed_) unlink(temporary_.c_str());
    ForgetPendingFile(pendingSlot_);
  }

  void OpenDirect(const std::string& target) {
    fd_ = OpenFile(target, O_WRONLY | O_TRUNC);
    if (fd_ < 0) FailWithErrno(errno, HostOperation::Create, location_);
  }

  // A new file beside target; it takes the permission bits and owner of existing.
  void OpenReplacement(const std::string& target, const struct stat* existing) {
    std::string prefix = DirectoryOf(target) + "/." + BaseNameOf(target).substr(0, kMaxTemporaryBase) + ".korvalt-" +
                         std::to_string(getpid()) + "-";
    for (unsigned attempt = 0; fd_ < 0; ++attempt) {
      temporary_ = prefix + std::to_string(attempt);
      pendingSlot_ = RegisterPendingFile(temporary_.c_str());
      fd_ = OpenFile(temporary_, O_WRONLY | O_CREAT | O_EXCL);
      if (fd_ >= 0) break;
      int err = errno;
      ForgetPendingFile(std::exchange(pendingSlot_, -1));
      if (err != EEXIST) {
        temporary_.clear();
        FailWithErrno(err, HostOperation::Create, location_);
      }
    }
    target_ = target;
    behind_ = WriteBehind::Start(fd_);
    if (existing != nullptr) {
      // Only root may give a file away; otherwise it belongs to the writer. The
      // owner goes first, as changing it may clear set-id bits.
      if (fchown(fd_, existing->st_uid, existing->st_gid) != 0) errno = 0;
      fchmod(fd_, existing->st_mode & 07777);
    }
  }

  void Write(const char* data, std::size_t size) override {
    int err = behind_ ? behind_->Write(data, size) : WriteAll(fd_, data, size);
    if (err != 0) Fail(err);
  }

  void Commit() override {
    if (committed_ || fd_ < 0) return;
    if (behind_) {
      int err = behind_->Drain();
      behind_.reset();
      if (err != 0) Fail(err);
    }
    if (failedCode_ != 0) FailWithCode(failedCode_, location_);  // never a half-written file in place
    bool direct = temporary_.empty();
    if (flushToDisk_ && fsync(fd_) != 0 && !(direct && (errno == EINVAL || errno == EROFS))) {
      FailWithErrno(errno, HostOperation::Write, location_);
    }
    int fd = std::exchange(fd_, -1);
    if (close(fd) != 0 && errno != EINTR) FailWithErrno(errno, HostOperation::Write, location_);
    if (!direct) {
      if (rename(temporary_.c_str(), target_.c_str()) != 0) FailWithErrno(errno, HostOperation::Create, location_);
      ForgetPendingFile(std::exchange(pendingSlot_, -1));
      if (flushToDisk_) SyncDirectory();
    }
    committed_ = true;
  }

 private:
  [[noreturn]] void Fail(int err) {
    failedCode_ = DosCodeForErrno(err, HostOperation::Write);
    FailWithCode(failedCode_, location_);
  }

  // Makes the rename itself durable; a directory that cannot be synced is left as is.
  void SyncDirectory() const {
    int fd = open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
  }

  std::string location_;
  bool flushToDisk_;
  int fd_ = -1;
  int pendingSlot_ = -1;
  std::string temporary_;
  std::string target_;
  bool committed_ = false;
  int failedCode_ = 0;  // the error of a failed Write
  std::unique_ptr<WriteBehind> behind_;
};
}  // namespace

HostFileSystem::HostFileSystem(DriveTable drives, std::string workingDirectory, EnvironmentLookup environment)
    : drives_(std::move(drives)),
      current_(CurrentLocation(drives_, workingDirectory)),
      environment_(std::move(environment)) {}

std::string HostFileSystem::HostPath(std::string_view dosName) const {
  return HostPathFor(drives_, ResolveDosPath(dosName, current_), current_, dosName).value_or("");
}

std::unique_ptr<InputFile> HostFileSystem::OpenForReading(std::string_view dosName) {
  std::string host = HostPath(dosName);
  if (host.empty()) FailWithCode(DosError::PathNotFound, dosName);
  int fd = OpenFile(host, O_RDONLY);
  if (fd < 0) {
    int err = errno;
    if (err == ENOENT && !IsDirectory(DirectoryOf(host))) FailWithCode(DosError::PathNotFound, dosName);
    FailWithErrno(err, HostOperation::Open, dosName);
  }
  auto file = std::make_unique<HostInputFile>(fd, dosName);
  struct stat info {};
  if (fstat(fd, &info) != 0) FailWithErrno(errno, HostOperation::Open, dosName);
  if (S_ISDIR(info.st_mode)) FailWithCode(DosError::AccessDenied, dosName);
  if (S_ISREG(info.st_mode)) file->AllowParts(static_cast<std::uint64_t>(info.st_size));
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return file;
}

std::unique_ptr<OutputFile> HostFileSystem::Create(std::string_view dosName, bool flushToDisk) {
  std::string host = HostPath(dosName);
  if (host.empty()) FailWithCode(DosError::PathNotFound, dosName);
  std::string target = FollowSymlinks(host, dosName);
  auto file = std::make_unique<HostOutputFile>(dosName, flushToDisk);
  struct stat existing {};
  if (stat(target.c_str(), &existing) != 0) {
    if (!IsDirectory(DirectoryOf(target))) FailWithCode(DosError::PathNotFound, dosName);
    file->OpenReplacement(target, nullptr);
  } else if (S_ISDIR(existing.st_mode)) {
    FailWithCode(DosError::AccessDenied, dosName);
  } else if (!S_ISREG(existing.st_mode)) {
    file->OpenDirect(target);
  } else {
    // A file that may not be written is not replaced either, as DOS refuses it. A
    // file with no write bit at all counts as read-only also for root, as a DOS
    // read-only attribute does.
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) FailWithCode(DosError::AccessDenied, dosName);
    if (access(target.c_str(), W_OK) != 0) FailWithErrno(errno, HostOperation::Create, dosName);
    file->OpenReplacement(target, &existing);
  }
  return file;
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
  if (name.empty()) return "";
  bool wildcard = name.substr(DirectoryLength(name)).find_first_of("*?") != std::string_view::npos;
  auto found = [&](const std::string& candidate) {
    return wildcard ? MatchesSomeFile(candidate) : NamesRegularFile(candidate);
  };
  std::string candidate(name);
  if (found(candidate)) return candidate;
  std::size_t start = 0;
  while (start < directoryList.size()) {
    std::size_t end = directoryList.find(';', start);
    if (end == std::string_view::npos) end = directoryList.size();
    std::string_view directory = directoryList.substr(start, end - start);
    start = end + 1;
    if (directory.empty()) continue;
    candidate = std::string(directory);
    if (DirectoryLength(directory) != directory.size()) candidate += "\\";
    candidate += name;
    if (found(candidate)) return candidate;
  }
  return "";
}

std::string HostFileSystem::EnvValue(std::string_view name) {
  if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string_view::npos) return "";
  return environment_(UpperCased(name));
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
