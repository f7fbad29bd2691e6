/*
 * Keeps files as entries in a map and finds them by resolving names to a drive and a list of
 * components, so that differently written names can meet at one entry. Writers gather bytes in a
 * buffer of their own, and Files changes through Put when they commit. Directories are worked out
 * on demand from the current directory, the listed ones and the paths of the files. Locks are a
 * set of held paths under a mutex, which does not cover the file maps.
 */
#include "support/memory_files.h"

#include <algorithm>

#include "host/host_error.h"
#include "support/piece_input.h"
#include "text/file_names.h"
#include "text/strings.h"

namespace korvalt {

namespace {
const DosLocation kCurrentDirectory{'C', {"BBS"}};

class MemoryOutput final : public OutputFile {
 public:
  MemoryOutput(MemoryFileSystem& files, std::string name, bool flush)
      : files_(files), name_(std::move(name)), flush_(flush) {}
  void Write(const char* data, std::size_t size) override { bytes_.append(data, size); }
  // RefusedPlacements is tested by full path before Put, so a refusal leaves any earlier file of
  // that name untouched.
  void Commit() override {
    if (files_.RefusedPlacements.count(files_.FullPath(name_)) != 0) FailWithCode(DosError::kAccessDenied, name_);
    files_.Put(name_, bytes_, flush_);
  }
  const std::string& Name() const { return name_; }

 private:
  MemoryFileSystem& files_;
  std::string name_;
  bool flush_;
  std::string bytes_;
};

class MemoryScratch final : public ScratchFile {
 public:
  void Write(const char* data, std::size_t size) override { bytes_.append(data, size); }
  std::size_t Read(char* buffer, std::size_t size) override {
    // Copies at most what remains after read_, so a short count marks the last piece and 0 the
    // end. Since read_ grows only by what was copied, it cannot pass the end, where copy would
    // throw.
    std::size_t n = bytes_.copy(buffer, size, read_);
    read_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t read_ = 0;
};

class MemoryLock final : public DirectoryLock {
 public:
  MemoryLock(MemoryFileSystem::Locks& locks, std::string directory) : locks_(locks), directory_(std::move(directory)) {
    std::unique_lock<std::mutex> guard(locks_.Guard);
    // The wait gives up the mutex while blocked and tests again after each wake-up. A thread must
    // not lock a directory it already holds, as it would wait for itself.
    locks_.Released.wait(guard, [this] { return locks_.Held.count(directory_) == 0; });
    locks_.Held.insert(directory_);
  }
  ~MemoryLock() override {
    {
      std::lock_guard<std::mutex> guard(locks_.Guard);
      locks_.Held.erase(directory_);
    }
    // Waiters for all directories share one condition variable, so all are woken; waking just one
    // might pick a thread waiting for another directory.
    locks_.Released.notify_all();
  }

 private:
  MemoryFileSystem::Locks& locks_;
  std::string directory_;
};

// prefix names the same directory as the first names of location, or a directory above them.
bool LeadsTo(const DosLocation& prefix, const DosLocation& location) {
  // The size test must come before std::equal, which would otherwise read past the end of the
  // shorter location. A root has no components and so leads to everything on its drive.
  return prefix.Drive == location.Drive && prefix.Components.size() <= location.Components.size() &&
         std::equal(prefix.Components.begin(), prefix.Components.end(), location.Components.begin(),
                    [](const std::string& a, const std::string& b) { return SameIgnoringCase(a, b); });
}

DosLocation Parent(DosLocation location) {
  if (!location.Components.empty()) location.Components.pop_back();
  return location;
}
}  // namespace

DosLocation MemoryFileSystem::Locate(std::string_view dosName) const {
  return ResolveDosPath(dosName, kCurrentDirectory);
}

bool MemoryFileSystem::IsDirectory(const DosLocation& location) const {
  if (location.Drive != 'C') return false;
  if (LeadsTo(location, kCurrentDirectory)) return true;
  auto holds = [&](const std::string& name, bool isFile) {
    DosLocation other = Locate(name);
    // A file vouches only for the directories above it: a file at C:\BBS\A\X.TXT makes C:\BBS\A a
    // directory, but not X.TXT itself.
    return LeadsTo(location, isFile ? Parent(other) : other);
  };
  return std::any_of(Directories.begin(), Directories.end(), [&](const auto& name) { return holds(name, false); }) ||
         std::any_of(Files.begin(), Files.end(), [&](const auto& file) { return holds(file.first, true); });
}

std::map<std::string, std::string, std::less<>>::iterator MemoryFileSystem::FileAt(const DosLocation& location) {
  auto best = Files.end();
  std::string bestPath;
  for (auto file = Files.begin(); file != Files.end(); ++file) {
    DosLocation other = Locate(file->first);
    // Equal length together with LeadsTo means the same path but for letter case.
    if (other.Components.size() != location.Components.size() || !LeadsTo(other, location)) continue;
    if (other.Components == location.Components) return file;
    // Names kept in their case: the smallest in byte order, as a directory listing gives it.
    std::string asStored;
    for (const std::string& name : other.Components) asStored += "\\" + name;
    // The map is ordered by names as written, relative or full, so the resolved paths are compared
    // instead. With a.txt and A.TXT both stored, asking for A.txt gives A.TXT, because "A" (65)
    // sorts before "a" (97).
    if (best == Files.end() || asStored < bestPath) {
      best = file;
      bestPath = asStored;
    }
  }
  return best;
}

void MemoryFileSystem::CheckFileName(std::string_view dosName, const DosLocation& location) const {
  if (IsDirectory(location)) FailWithCode(DosError::kAccessDenied, dosName);
  if (!IsDirectory(Parent(location))) FailWithCode(DosError::kPathNotFound, dosName);
}

// When the second cannot be put in place, the first file is put back as it was
// (or removed, when there was none).
void MemoryFileSystem::CommitTogether(OutputFile& first, OutputFile& second) {
  // The cast throws std::bad_cast for an output file of another file system, before anything is
  // changed.
  const std::string& name = dynamic_cast<MemoryOutput&>(first).Name();
  auto found = FileAt(Locate(name));
  const bool existed = found != Files.end();
  // The key and the old bytes are copied now because the first commit overwrites the entry.
  const std::string key = existed ? found->first : name;
  const std::string bytes = existed ? found->second : std::string();
  // The short circuit keeps operator[] from adding a flush entry for a file that does not exist
  // yet.
  const bool flushed = existed && FlushedToDisk[key];
  first.Commit();
  try {
    second.Commit();
  } catch (const RuntimeError&) {
    if (existed) {
      Put(key, bytes, flushed);
    } else {
      // With no earlier file, Put stored the bytes under the name as given, so that name is the
      // key to erase.
      Files.erase(key);
      FlushedToDisk.erase(key);
    }
    throw;
  }
}

std::size_t MemoryFileSystem::LocksHeld() {
  std::lock_guard<std::mutex> guard(locks_.Guard);
  return locks_.Held.size();
}

std::unique_ptr<DirectoryLock> MemoryFileSystem::LockDirectoryOf(std::string_view dosName) {
  std::string path = FullPath(dosName);
  return std::make_unique<MemoryLock>(locks_, path.substr(0, DirectoryLength(path)));
}

std::unique_ptr<InputFile> MemoryFileSystem::OpenForReading(std::string_view dosName) {
  DosLocation location = Locate(dosName);
  CheckFileName(dosName, location);
  auto found = FileAt(location);
  if (found == Files.end()) FailWithCode(DosError::kFileNotFound, dosName);
  return std::make_unique<PieceInput>(found->second);
}

std::unique_ptr<OutputFile> MemoryFileSystem::Create(std::string_view dosName, bool flushToDisk) {
  CheckFileName(dosName, Locate(dosName));
  return std::make_unique<MemoryOutput>(*this, std::string(dosName), flushToDisk);
}

void MemoryFileSystem::CheckCreate(std::string_view dosName) { CheckFileName(dosName, Locate(dosName)); }

FileFacts MemoryFileSystem::Facts(std::string_view dosName) {
  DosLocation location = Locate(dosName);
  FileFacts facts;
  if (location.Drive != 'C') return facts;
  auto found = FileAt(location);
  if (found != Files.end()) {
    // Taking the stored spelling makes HostPath show the file's own letter case, not that of the
    // request.
    location = Locate(found->first);  // the names as stored
    facts.Is = FileFacts::Kind::File;
    facts.Size = found->second.size();
  } else if (IsDirectory(location)) {
    for (const std::string& directory : Directories) {
      DosLocation stored = Locate(directory);
      // The equal length admits only the directory itself; LeadsTo alone would also accept its
      // parents.
      if (stored.Components.size() == location.Components.size() && LeadsTo(stored, location)) location = stored;
    }
    facts.Is = FileFacts::Kind::Directory;
  }
  // A missing name on C: still gets its path, while another drive has returned above with default
  // facts. Components BBS and A.TXT give "/mem/BBS/A.TXT".
  facts.HostPath = "/mem";
  for (const std::string& name : location.Components) facts.HostPath += "/" + name;
  facts.Readable = facts.Writable = facts.Is != FileFacts::Kind::Missing;
  return facts;
}

std::unique_ptr<OutputFile> MemoryFileSystem::CreateOnHost(std::string_view hostPath, bool flushToDisk) {
  return Create(hostPath, flushToDisk);
}

std::unique_ptr<ScratchFile> MemoryFileSystem::CreateScratch(std::string_view besideHostPath) {
  CheckFileName(besideHostPath, Locate(besideHostPath));
  return std::make_unique<MemoryScratch>();
}

void MemoryFileSystem::Put(std::string_view dosName, std::string bytes, bool flushedToDisk) {
  auto found = FileAt(Locate(dosName));
  // Reusing the key found keeps the first spelling when a file is rewritten in other letter case,
  // and avoids a second entry for it. Both maps use this key, so the flush mark stays with its
  // file.
  std::string key = found != Files.end() ? found->first : std::string(dosName);
  Files[key] = std::move(bytes);
  FlushedToDisk[key] = flushedToDisk;
}

std::string MemoryFileSystem::FullPath(std::string_view name) { return DosFullPath(name, kCurrentDirectory); }

std::string MemoryFileSystem::FindFile(std::string_view name, std::string_view directoryList) {
  bool wildcard = HasWildcard(name);
  auto found = [&](const std::string& candidate) {
    DosLocation location = Locate(candidate);
    if (!wildcard) return FileAt(location) != Files.end();
    DosLocation directory = Parent(location);
    // Only files directly in the directory count: the parent must have the same depth and the same
    // names. Directories never match a wildcard.
    return std::any_of(Files.begin(), Files.end(), [&](const auto& file) {
      DosLocation other = Locate(file.first);
      return Parent(other).Components.size() == directory.Components.size() && LeadsTo(directory, other) &&
             MatchesWildcard(location.Components.back(), other.Components.back());
    });
  };
  // Candidates are tried in order and the first hit is returned as the candidate was written, so a
  // wildcard comes back as the pattern and not as the file it matched.
  for (const std::string& candidate : FindFileCandidates(name, directoryList)) {
    if (found(candidate)) return candidate;
  }
  return "";
}

std::string MemoryFileSystem::EnvValue(std::string_view name) {
  // Lookup is by the upper-cased name, so an entry keyed in lower case would never be found. An
  // unset variable reads the same as an empty one.
  auto found = Environment.find(UpperCased(name));
  return found == Environment.end() ? std::string() : found->second;
}

}  // namespace korvalt
