/*
 * Keeps whole files as strings in a map by name, so that code written against the file interfaces
 * runs without a disk. Opening copies the stored bytes into a reader, which later changes to the
 * map don't reach. Creating gives a writer that gathers its own bytes and puts them into the map
 * at Commit.
 */
#include "memory_files.h"

#include <algorithm>
#include <cstring>

#include "platform/host_error.h"

namespace korvalt {

namespace {
class MemoryInput final : public InputFile {
 public:
  explicit MemoryInput(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    // ReadAt leaves next_ alone, so reads by offset don't disturb the reading in turn.
    std::size_t taken = ReadAt(buffer, size, next_);
    next_ += taken;
    return taken;
  }
  void Close() override {}
  std::uint64_t SizeForParts() override { return bytes_.size(); }
  std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset) override {
    // Also keeps the subtraction below from wrapping. With 10 bytes, offset 8 and size 5 give 2
    // bytes, offset 10 gives 0.
    if (offset >= bytes_.size()) return 0;
    std::size_t taken = std::min<std::size_t>(size, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, taken);
    return taken;
  }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
};

class MemoryOutput final : public OutputFile {
 public:
  MemoryOutput(MemoryFileSystem& files, std::string name, bool flush)
      : files_(files), name_(std::move(name)), flush_(flush) {}
  void Write(const char* data, std::size_t size) override { bytes_.append(data, size); }
  // Replaces the whole entry; a writer dropped before this leaves the map as it was.
  void Commit() override {
    files_.Files[name_] = bytes_;
    files_.FlushedToDisk[name_] = flush_;
  }

 private:
  // Used at Commit, so the file system must outlive its writers.
  MemoryFileSystem& files_;
  std::string name_;
  bool flush_;
  std::string bytes_;
};
}  // namespace

std::unique_ptr<InputFile> MemoryFileSystem::OpenForReading(std::string_view dosName) {
  auto found = Files.find(dosName);
  if (found == Files.end()) FailWithCode(DosError::FileNotFound, dosName);
  return std::make_unique<MemoryInput>(found->second);
}

std::unique_ptr<OutputFile> MemoryFileSystem::Create(std::string_view dosName, bool flushToDisk) {
  return std::make_unique<MemoryOutput>(*this, std::string(dosName), flushToDisk);
}

std::string MemoryFileSystem::FindFile(std::string_view name, std::string_view) {
  return Files.count(name) != 0 ? std::string(name) : std::string();
}

}  // namespace korvalt
