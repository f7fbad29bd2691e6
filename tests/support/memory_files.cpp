#include "support/memory_files.h"

#include "host/host_error.h"
#include "support/piece_input.h"

namespace korvalt {

namespace {
class MemoryOutput final : public OutputFile {
 public:
  MemoryOutput(MemoryFileSystem& files, std::string name, bool flush)
      : files_(files), name_(std::move(name)), flush_(flush) {}
  void Write(const char* data, std::size_t size) override { bytes_.append(data, size); }
  void Commit() override {
    files_.Files[name_] = bytes_;
    files_.FlushedToDisk[name_] = flush_;
  }

 private:
  MemoryFileSystem& files_;
  std::string name_;
  bool flush_;
  std::string bytes_;
};
class MemoryLock final : public DirectoryLock {
 public:
  explicit MemoryLock(int& held) : held_(held) { ++held_; }
  ~MemoryLock() override { --held_; }

 private:
  int& held_;
};
}  // namespace

void MemoryFileSystem::CommitTogether(OutputFile& first, OutputFile& second) {
  first.Commit();
  second.Commit();
}

std::unique_ptr<DirectoryLock> MemoryFileSystem::LockDirectoryOf(std::string_view) {
  return std::make_unique<MemoryLock>(LocksHeld);
}

std::unique_ptr<InputFile> MemoryFileSystem::OpenForReading(std::string_view dosName) {
  auto found = Files.find(dosName);
  if (found == Files.end()) FailWithCode(DosError::FileNotFound, dosName);
  return std::make_unique<PieceInput>(found->second, PieceOptions{.InParts = true});
}

std::unique_ptr<OutputFile> MemoryFileSystem::Create(std::string_view dosName, bool flushToDisk) {
  return std::make_unique<MemoryOutput>(*this, std::string(dosName), flushToDisk);
}

std::string MemoryFileSystem::FindFile(std::string_view name, std::string_view) {
  return Files.count(name) != 0 ? std::string(name) : std::string();
}

}  // namespace korvalt
