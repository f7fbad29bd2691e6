/*
 * Counts creates, opens, writes, flushes and commits against a list of faults before passing each
 * on to the file system underneath. Output and scratch files are wrapped, and the wrappers call
 * back into Check under their own name, so one set of counters serves all files open at once.
 * Files opened for reading are handed out unwrapped. A wrapper holds a reference to the file
 * system that made it, which must therefore outlive it.
 */
#include "support/faulty_files.h"

#include "host/host_error.h"

namespace korvalt {

namespace {
class FaultyOutput final : public OutputFile {
 public:
  FaultyOutput(FaultyFileSystem& faults, std::unique_ptr<OutputFile> file, std::string name, bool flushToDisk)
      : faults_(faults), file_(std::move(file)), name_(std::move(name)), flushToDisk_(flushToDisk) {}

  void Write(const char* data, std::size_t size) override {
    Checked(FileOperation::Write);
    file_->Write(data, size);
  }

  void Commit() override {
    CheckCommit();
    file_->Commit();
  }

  // Shared by Commit and CommitTogether. A flush is counted only for a file created with
  // flushToDisk, and before the commit, so a failed flush leaves the commit uncounted.
  void CheckCommit() {
    if (flushToDisk_) Checked(FileOperation::FlushToDisk);
    Checked(FileOperation::Commit);
  }
  OutputFile& Inner() { return *file_; }

 private:
  // A failed file stays failed with its first code.
  void Checked(FileOperation operation) {
    // Comes before Check so that calls on a file that has already failed do not advance the fault
    // counters.
    if (failedCode_ != 0) FailWithCode(failedCode_, name_);
    try {
      faults_.Check(operation, name_);
    } catch (const RuntimeError& error) {
      failedCode_ = error.Code();
      throw;
    }
  }

  FaultyFileSystem& faults_;
  std::unique_ptr<OutputFile> file_;
  std::string name_;
  bool flushToDisk_;
  int failedCode_ = 0;
};
class FaultyScratch final : public ScratchFile {
 public:
  FaultyScratch(FaultyFileSystem& faults, std::unique_ptr<ScratchFile> file, std::string name)
      : faults_(faults), file_(std::move(file)), name_(std::move(name)) {}
  void Write(const char* data, std::size_t size) override {
    faults_.Check(FileOperation::Write, name_);
    file_->Write(data, size);
  }
  std::size_t Read(char* buffer, std::size_t size) override { return file_->Read(buffer, size); }

 private:
  FaultyFileSystem& faults_;
  std::unique_ptr<ScratchFile> file_;
  std::string name_;
};
}  // namespace

void FaultyFileSystem::Check(FileOperation operation, std::string_view dosName) {
  int code = 0;
  for (Pending& pending : faults_) {
    const FileFault& fault = pending.Fault;
    if (fault.Operation != operation || !(fault.Name.empty() || fault.Name == dosName)) continue;
    // Each matching fault counts the operation, even once a code is chosen; of two falling due
    // together, the one added first wins. With Nth = 2 the first match passes, the second throws,
    // and the third passes again because Seen is then 3.
    if (++pending.Seen == fault.Nth && code == 0) code = fault.Code;
  }
  if (code != 0) FailWithCode(code, dosName);
}

void FaultyFileSystem::CommitTogether(OutputFile& first, OutputFile& second) {
  // Both files must come from Create or CreateOnHost of this class, since the cast is unchecked.
  // The inner files are passed on because the file system underneath expects its own type.
  auto& faultyFirst = static_cast<FaultyOutput&>(first);
  auto& faultySecond = static_cast<FaultyOutput&>(second);
  faultyFirst.CheckCommit();
  faultySecond.CheckCommit();
  files_.CommitTogether(faultyFirst.Inner(), faultySecond.Inner());
}

std::unique_ptr<InputFile> FaultyFileSystem::OpenForReading(std::string_view dosName) {
  Check(FileOperation::Open, dosName);
  return files_.OpenForReading(dosName);
}

std::unique_ptr<OutputFile> FaultyFileSystem::Create(std::string_view dosName, bool flushToDisk) {
  Check(FileOperation::Create, dosName);
  return std::make_unique<FaultyOutput>(*this, files_.Create(dosName, flushToDisk), std::string(dosName), flushToDisk);
}

std::unique_ptr<OutputFile> FaultyFileSystem::CreateOnHost(std::string_view hostPath, bool flushToDisk) {
  Check(FileOperation::Create, hostPath);
  return std::make_unique<FaultyOutput>(*this, files_.CreateOnHost(hostPath, flushToDisk), std::string(hostPath),
                                        flushToDisk);
}

std::unique_ptr<ScratchFile> FaultyFileSystem::CreateScratch(std::string_view besideHostPath) {
  Check(FileOperation::Create, besideHostPath);
  return std::make_unique<FaultyScratch>(*this, files_.CreateScratch(besideHostPath), std::string(besideHostPath));
}

}  // namespace korvalt
