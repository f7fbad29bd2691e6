// Files and DOS paths. The program names every file by its DOS path (drive letter,
// "\" separators); the FileSystem maps it onto the host, opens and creates files,
// and offers the DOS path services FullPath, FindFile and EnvValue. Every failure
// throws RuntimeError (host/host_error.h) with the DOS code and the file named
// as the caller named it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvalt {

// A file open for reading: raw bytes.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Fills up to size bytes; 0 at the end of the file. Throws on a read error (100).
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  virtual void Close() = 0;
  // The size of a file whose parts other threads may read beside this reader (a
  // regular file), as it is now; none for one that can only be read in turn (a FIFO).
  virtual std::optional<std::uint64_t> PartedSize() = 0;
  // A reader of the bytes [from, to) of such a file, apart from this one's position
  // and for any thread; it may outlive this one. Throws as Read does.
  virtual std::unique_ptr<InputFile> Part(std::uint64_t from, std::uint64_t to) = 0;
};

// A file being written. Nothing is visible under the file's name until Commit:
// Commit flushes (to disk when asked at creation) and puts the file in place, over
// any earlier one; an OutputFile destroyed without Commit leaves no trace and the
// earlier file whole. Throws on a write error (101 for a full disk).
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void Write(const char* data, std::size_t size) = 0;
  virtual void Commit() = 0;
  // Starts what is written so far on its way to the disk, so that the commit has
  // less to do then (a rename over an old file first places every block of the new
  // one, on ext4); may be called on another thread than Write's, and changes no
  // byte. A file that is not on a disk has nothing to send.
  virtual void SendWritten() {}
};

// A file of the program's own without a name, gone when destroyed: written, then
// read back from its start. Throws as the two above do.
class ScratchFile {
 public:
  virtual ~ScratchFile() = default;
  // Appends.
  virtual void Write(const char* data, std::size_t size) = 0;
  // What was written, from its start on: fills up to size bytes; 0 at the end.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// Held while it lives: no other run or setup holds the same directory meanwhile.
class DirectoryLock {
 public:
  virtual ~DirectoryLock() = default;
};

// What the host says of the file or directory a DOS path names, for a check of the
// board before a run.
struct FileFacts {
  enum class Kind : std::uint8_t { Missing, File, Directory, Other };  // Other: a FIFO, a device
  std::string HostPath;  // empty: the name maps to no host path (then it is Missing)
  Kind Is = Kind::Missing;
  bool Readable = false;   // by this process's effective user
  bool Writable = false;   // for a directory: a file may be made in it
  std::uint64_t Size = 0;  // of a file
};

// One DOS drive and the host directory it stands for.
struct DriveMapping {
  char Drive = 'C';
  std::string HostDirectory;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // dosName as the program names it; it is also the location of any error report.
  virtual std::unique_ptr<InputFile> OpenForReading(std::string_view dosName) = 0;
  virtual std::unique_ptr<OutputFile> Create(std::string_view dosName, bool flushToDisk) = 0;
  // Throws as Create would, but makes, removes and changes nothing.
  virtual void CheckCreate(std::string_view dosName) = 0;
  // Create for a host path, as a command line names one; hostPath is also the
  // location of any error report.
  virtual std::unique_ptr<OutputFile> CreateOnHost(std::string_view hostPath, bool flushToDisk) = 0;
  // A scratch file on the file system (and in the directory) of the host file
  // besideHostPath, which errors name.
  virtual std::unique_ptr<ScratchFile> CreateScratch(std::string_view besideHostPath) = 0;
  // Commits two files of this file system as a pair: both complete before either
  // is put in place, the two put in place one right after the other, and when the
  // second cannot be, the first put back, so the earlier pair stays whole.
  virtual void CommitTogether(OutputFile& first, OutputFile& second) = 0;
  // Clears up after writers of these files that were killed outright: where one
  // was stopped in the middle of committing first and second as a pair, with the
  // first in place and the second not, the earlier first is put back, so that the
  // earlier pair is whole again; then their files being written go. second may be
  // empty. Files of other users, and of writers still at work, stay.
  virtual void ClearLeftovers(std::string_view first, std::string_view second) = 0;
  // Waits until no other process holds the directory that holds dosName, then
  // holds it until the lock is destroyed. A host may bound the wait: the Linux
  // host says at once on standard error that it waits, and gives up with error 33.
  virtual std::unique_ptr<DirectoryLock> LockDirectoryOf(std::string_view dosName) = 0;
  // The DOS path services of the file-name helpers.
  virtual std::string FullPath(std::string_view name) = 0;
  virtual std::string FindFile(std::string_view name, std::string_view directoryList) = 0;
  virtual std::string EnvValue(std::string_view name) = 0;
  // What is at dosName (an empty name or one ending in "\": its directory).
  virtual FileFacts Facts(std::string_view dosName) = 0;
  // The drives in letter order.
  virtual std::vector<DriveMapping> Drives() = 0;
};

}  // namespace korvalt
