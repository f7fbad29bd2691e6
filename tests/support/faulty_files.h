// A FileSystem over any other that makes chosen operations fail as a full disk, a
// failing disk or a refused rename does: the n-th open, create, write, flush to
// disk or commit, of any file or of one name, throws RuntimeError with the code
// given, at the file's name. A file that failed once fails every later write and
// commit and is never committed, as on the host. Everything else goes to the
// file system underneath, so a new FileSystem call needs only a forwarding method.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/files.h"

namespace korvalt {

enum class FileOperation { Open, Create, Write, FlushToDisk, Commit };

struct FileFault {
  FileOperation Operation = FileOperation::Open;
  unsigned Nth = 1;  // counted from 1, over the operations the fault applies to
  int Code = 0;
  std::string Name = {};  // only operations on the file named so; empty: on any file
};

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& files) : files_(files) {}

  void Add(FileFault fault) { faults_.push_back({std::move(fault), 0}); }

  std::unique_ptr<InputFile> OpenForReading(std::string_view dosName) override;
  std::unique_ptr<OutputFile> Create(std::string_view dosName, bool flushToDisk) override;
  std::unique_ptr<OutputFile> CreateOnHost(std::string_view hostPath, bool flushToDisk) override;
  // Its writes count as writes of besideHostPath.
  std::unique_ptr<ScratchFile> CreateScratch(std::string_view besideHostPath) override;
  // Checks both files' faults before either goes in place, as the pair does.
  void CommitTogether(OutputFile& first, OutputFile& second) override;
  void ClearLeftovers(std::string_view first, std::string_view second) override {
    files_.ClearLeftovers(first, second);
  }
  std::unique_ptr<DirectoryLock> LockDirectoryOf(std::string_view dosName) override {
    return files_.LockDirectoryOf(dosName);
  }
  std::string FullPath(std::string_view name) override { return files_.FullPath(name); }
  std::string FindFile(std::string_view name, std::string_view directoryList) override {
    return files_.FindFile(name, directoryList);
  }
  std::string EnvValue(std::string_view name) override { return files_.EnvValue(name); }
  // A create's fault falls on its check as well.
  void CheckCreate(std::string_view dosName) override {
    Check(FileOperation::Create, dosName);
    files_.CheckCreate(dosName);
  }
  FileFacts Facts(std::string_view dosName) override { return files_.Facts(dosName); }
  std::vector<DriveMapping> Drives() override { return files_.Drives(); }

  // Counts the operation; throws when a fault falls on it.
  void Check(FileOperation operation, std::string_view dosName);

 private:
  struct Pending {
    FileFault Fault;
    unsigned Seen;
  };

  FileSystem& files_;
  std::vector<Pending> faults_;
};

}  // namespace korvalt
