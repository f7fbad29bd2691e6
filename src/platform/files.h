// Files and DOS paths. The program names every file by its DOS path (drive letter,
// "\" separators); the FileSystem maps it onto the host, opens and creates files,
// and offers the DOS path services FullPath, FindFile and EnvValue. Every failure
// throws RuntimeError (platform/host_error.h) with the DOS code and the file named
// as the caller named it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvalt {

class SubstringSet;

// A file open for reading: raw bytes.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Fills up to size bytes; 0 at the end of the file. Throws on a read error (100).
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  virtual void Close() = 0;
  // A regular file can also be read in parts, by several threads at once: its size
  // when it was opened, or 0 for a file that can only be read in turn (a FIFO, a
  // device). ReadAt, called only when that size is above 0, reads at an offset
  // without moving Read's position, like Read otherwise.
  virtual std::uint64_t SizeForParts() { return 0; }
  virtual std::size_t ReadAt(char* buffer, std::size_t size, std::uint64_t offset);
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
};

// Held while it lives: no other run or setup holds the same directory meanwhile.
class DirectoryLock {
 public:
  virtual ~DirectoryLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // dosName as the program names it; it is also the location of any error report.
  virtual std::unique_ptr<InputFile> OpenForReading(std::string_view dosName) = 0;
  virtual std::unique_ptr<OutputFile> Create(std::string_view dosName, bool flushToDisk) = 0;
  // Commits two files of this file system as a pair: both complete before either
  // is put in place, the two put in place one right after the other, and when the
  // second cannot be, the first put back, so the earlier pair stays whole.
  virtual void CommitTogether(OutputFile& first, OutputFile& second) = 0;
  // Waits until no other process holds the directory that holds dosName, then
  // holds it until the lock is destroyed.
  virtual std::unique_ptr<DirectoryLock> LockDirectoryOf(std::string_view dosName) = 0;
  // The DOS path services of the file-name helpers.
  virtual std::string FullPath(std::string_view name) = 0;
  virtual std::string FindFile(std::string_view name, std::string_view directoryList) = 0;
  virtual std::string EnvValue(std::string_view name) = 0;
};

// What TextReader::VisitLines hands lines to.
class LineVisitor {
 public:
  virtual ~LineVisitor() = default;
  // A line and what the texts' Find gives for it; true when the line after it must
  // be handed over too, whatever it holds.
  virtual bool Visit(std::string_view line, std::uint32_t found) = 0;
};

// Reads a text file line by line with a large buffer, never the whole file: a line
// ends at LF, CR LF or a lone CR; Ctrl-Z (26) ends the text; bytes are taken as
// they are. Given a set of texts (none holding a CR or LF), it also finds which of
// them each line holds, in one pass over each buffer.
class TextReader {
 public:
  explicit TextReader(std::unique_ptr<InputFile> file, const SubstringSet* texts = nullptr);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // The next line, cut to its first maxLength bytes (the rest of it is skipped).
  // The view stays valid until the next call. False at the end of the text.
  bool ReadLine(std::string_view& line, std::size_t maxLength);
  // For a reader made with texts: hands the lines from the next on to visitor, each
  // cut as ReadLine cuts it, but passes over the lines in which none of the texts
  // can stand (most of a log's lines, in a few instructions), unless the visitor
  // asked for the line. The first line is always handed over. Stops before the
  // first line that starts at offset until or later (true), or at the end of the
  // text (false).
  bool VisitLines(std::size_t maxLength, std::uint64_t until, LineVisitor& visitor);
  // How many bytes of the file the lines read so far took, line ends included: where
  // the next line starts. A CR LF that a refill split is settled first.
  std::uint64_t NextLineOffset();
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Writes text through a large buffer into an OutputFile.
class TextWriter {
 public:
  explicit TextWriter(std::unique_ptr<OutputFile> file);
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void Write(std::string_view text);
  void WriteLine(std::string_view text);  // text, then CR LF
  // Room for size bytes (at most kMostRoom) at the end of what is written, to
  // build text in place; Wrote then takes the first size bytes of it.
  static constexpr std::size_t kMostRoom = 4096;
  char* Room(std::size_t size);
  void Wrote(std::size_t size);
  // Flushes and commits the file (see OutputFile::Commit).
  void Close();
  // Flushes both and commits them as a pair (see FileSystem::CommitTogether).
  static void CloseTogether(FileSystem& files, TextWriter& first, TextWriter& second);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvalt
