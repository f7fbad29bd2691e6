// The FileSystem of the Linux host: DOS paths mapped through a drive table (see
// linux/dos_paths.h), files read with plain POSIX reads and written as an
// unnamed file in the target's directory (O_TMPFILE; a temporary name where the
// file system has none), which Commit links in and renames over the old file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/files.h"
#include "host/linux/dos_paths.h"

namespace korvalt {

// The value of a host environment variable; empty when it is not set.
using EnvironmentLookup = std::function<std::string(const std::string& name)>;

// The system calls that put a written file in place, so that a test can make one
// refuse or stop; the real ones by default. OpenUnnamed: open(2) of an O_TMPFILE
// in the directory. Rename: rename(2). Link: link(2), which keeps the old file
// aside while the new one is renamed over it.
struct FileCalls {
  std::function<int(const char* directory, int flags, mode_t mode)> OpenUnnamed;
  std::function<int(const char* from, const char* to)> Rename;
  std::function<int(const char* from, const char* to)> Link;
};
FileCalls SystemFileCalls();

class HostFileSystem final : public FileSystem {
 public:
  // workingDirectory: an absolute host path, the program's current directory.
  HostFileSystem(DriveTable drives, std::string workingDirectory, EnvironmentLookup environment,
                 FileCalls calls = SystemFileCalls());

  std::unique_ptr<InputFile> OpenForReading(std::string_view dosName) override;
  std::unique_ptr<OutputFile> Create(std::string_view dosName, bool flushToDisk) override;
  void CheckCreate(std::string_view dosName) override;
  std::unique_ptr<OutputFile> CreateOnHost(std::string_view hostPath, bool flushToDisk) override;
  std::unique_ptr<ScratchFile> CreateScratch(std::string_view besideHostPath) override;
  void CommitTogether(OutputFile& first, OutputFile& second) override;
  void ClearLeftovers(std::string_view first, std::string_view second) override;
  std::unique_ptr<DirectoryLock> LockDirectoryOf(std::string_view dosName) override;
  std::string FullPath(std::string_view name) override;
  std::string FindFile(std::string_view name, std::string_view directoryList) override;
  std::string EnvValue(std::string_view name) override;
  FileFacts Facts(std::string_view dosName) override;
  std::vector<DriveMapping> Drives() override;

  // The host path that dosName names (drive and case resolved); empty when its
  // drive is not in the table or it holds a NUL (which no host path can).
  std::string HostPath(std::string_view dosName) const;

 private:
  // The second line of the report for a DOS path with no host path: its drive is
  // in no table entry, or it holds a NUL (empty when neither is the reason).
  std::string UnmappedExplanation(std::string_view dosName) const;
  // The host file that Create would write for dosName; empty when it cannot tell.
  std::string WrittenFileOf(std::string_view dosName) const;
  // Where Create(dosName) would write, after the checks that refuse a name.
  struct CreateTarget {
    std::string Host;    // the host path dosName names
    std::string Target;  // where its links lead
    bool Exists = false;
    struct stat Existing {};
  };
  CreateTarget TargetOfCreate(std::string_view dosName) const;
  // The same for a host file, whose reports name dosName.
  CreateTarget TargetOfHostFile(std::string_view dosName, std::string host) const;
  bool NamesRegularFile(std::string_view dosName) const;
  std::unique_ptr<OutputFile> CreateAt(std::string_view dosName, const CreateTarget& target, bool flushToDisk);
  bool MatchesSomeFile(std::string_view dosPattern) const;

  DriveTable drives_;
  DosLocation current_;
  EnvironmentLookup environment_;
  FileCalls calls_;
  int waitSeconds_;  // the bound on a wait for another process (host/linux/wait_bound.h)
};

// The host file system of this process: KORVALT_DRIVES (or the default drives),
// the working directory and the process environment.
std::unique_ptr<HostFileSystem> ProcessFileSystem();

}  // namespace korvalt
