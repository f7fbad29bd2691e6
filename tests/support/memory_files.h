// An in-memory FileSystem for unit tests: files are byte strings by DOS name, a
// created file appears only on Commit, and a missing file fails with code 2 as the
// real one does. The current directory is C:\BBS. Locks count how many are held.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/files.h"

namespace korvalt {

class MemoryFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenForReading(std::string_view dosName) override;
  std::unique_ptr<OutputFile> Create(std::string_view dosName, bool flushToDisk) override;
  void CommitTogether(OutputFile& first, OutputFile& second) override;
  std::unique_ptr<DirectoryLock> LockDirectoryOf(std::string_view dosName) override;
  std::string FullPath(std::string_view name) override { return "C:\\BBS\\" + std::string(name); }
  std::string FindFile(std::string_view name, std::string_view) override;
  std::string EnvValue(std::string_view) override { return {}; }

  std::map<std::string, std::string, std::less<>> Files;
  std::map<std::string, bool, std::less<>> FlushedToDisk;
  int LocksHeld = 0;
};

}  // namespace korvalt
