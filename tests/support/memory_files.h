// An in-memory FileSystem for unit tests, held to the same contract as the host's
// (tests/host/file_system_contract_test.cpp). Files are byte strings under the
// name they were first written by; a name is resolved against the current
// directory C:\BBS and found whatever the case of its letters, an exact match
// first. Only drive C: exists; its directories are C:\, C:\BBS, those in
// Directories and those that hold a file. A created file appears only on Commit;
// a file named in RefusedPlacements is refused there (code 5), as a rename the
// host refuses. A directory lock keeps a second one of the same directory waiting
// (on another thread) until it ends. Every file may be read and written; its host
// path is its DOS path with "/" separators under "/mem".
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/files.h"
#include "host/linux/dos_paths.h"

namespace korvalt {

class MemoryFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenForReading(std::string_view dosName) override;
  std::unique_ptr<OutputFile> Create(std::string_view dosName, bool flushToDisk) override;
  void CheckCreate(std::string_view dosName) override;
  // A host path is named as a DOS path with "/" separators would be.
  std::unique_ptr<OutputFile> CreateOnHost(std::string_view hostPath, bool flushToDisk) override;
  std::unique_ptr<ScratchFile> CreateScratch(std::string_view besideHostPath) override;
  void CommitTogether(OutputFile& first, OutputFile& second) override;
  // A writer in memory is never killed half-way, so it leaves nothing to clear.
  void ClearLeftovers(std::string_view, std::string_view) override {}
  std::unique_ptr<DirectoryLock> LockDirectoryOf(std::string_view dosName) override;
  std::string FullPath(std::string_view name) override;
  std::string FindFile(std::string_view name, std::string_view directoryList) override;
  std::string EnvValue(std::string_view name) override;
  FileFacts Facts(std::string_view dosName) override;
  std::vector<DriveMapping> Drives() override { return {{'C', "/mem"}}; }

  // Puts bytes under the file dosName names: the existing one, or a new one so named.
  void Put(std::string_view dosName, std::string bytes, bool flushedToDisk);

  std::map<std::string, std::string, std::less<>> Files;
  std::map<std::string, bool, std::less<>> FlushedToDisk;
  std::set<std::string, std::less<>> Directories;               // more directories, as DOS paths
  std::map<std::string, std::string, std::less<>> Environment;  // by upper-case name
  std::set<std::string, std::less<>> RefusedPlacements;         // full DOS paths (FullPath)

  // How many directory locks are held now.
  std::size_t LocksHeld();

  // The directory locks: the full paths of the directories held.
  struct Locks {
    std::mutex Guard;
    std::condition_variable Released;
    std::set<std::string> Held;
  };

 private:
  DosLocation Locate(std::string_view dosName) const;
  bool IsDirectory(const DosLocation& location) const;
  // The key in Files of the file at location, or Files.end().
  std::map<std::string, std::string, std::less<>>::iterator FileAt(const DosLocation& location);
  // Throws the DOS code for a name that cannot be a file: 3 when its directory is
  // missing, 5 when it names a directory.
  void CheckFileName(std::string_view dosName, const DosLocation& location) const;

  Locks locks_;
};

}  // namespace korvalt
