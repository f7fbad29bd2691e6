// The FileSystem of the Linux host: DOS paths mapped through a drive table (see
// linux/dos_paths.h), files read with plain POSIX reads and written under a
// temporary name in the same directory, renamed over the old file on Commit.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/files.h"
#include "host/linux/dos_paths.h"
#include "host/linux/quiet_threads.h"

namespace korvalt {

// The value of a host environment variable; empty when it is not set.
using EnvironmentLookup = std::function<std::string(const std::string& name)>;

class HostFileSystem final : public FileSystem {
 public:
  // workingDirectory: an absolute host path, the program's current directory;
  // threads: where files being written get the thread that writes them behind.
  HostFileSystem(DriveTable drives, std::string workingDirectory, EnvironmentLookup environment,
                 Threads& threads = ProcessThreads());

  std::unique_ptr<InputFile> OpenForReading(std::string_view dosName) override;
  std::unique_ptr<OutputFile> Create(std::string_view dosName, bool flushToDisk) override;
  std::string FullPath(std::string_view name) override;
  std::string FindFile(std::string_view name, std::string_view directoryList) override;
  std::string EnvValue(std::string_view name) override;

  // The host path that dosName names (drive and case resolved); empty when its
  // drive is not in the table.
  std::string HostPath(std::string_view dosName) const;

 private:
  // The second line of the report for a DOS path with no host path: its drive is
  // in no table entry (empty when that is not the reason).
  std::string UnmappedExplanation(std::string_view dosName) const;
  bool NamesRegularFile(std::string_view dosName) const;
  bool MatchesSomeFile(std::string_view dosPattern) const;

  DriveTable drives_;
  DosLocation current_;
  EnvironmentLookup environment_;
  Threads& threads_;
};

// The host file system of this process: KORVALT_DRIVES (or the default drives),
// the working directory and the process environment.
std::unique_ptr<HostFileSystem> ProcessFileSystem(Threads& threads = ProcessThreads());

}  // namespace korvalt
