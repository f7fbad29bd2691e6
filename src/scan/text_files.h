// Text files line by line: a reader that finds its lines' ends (and, given a set of
// texts, the lines that may hold them) a buffer at a time, and a buffered writer.
// Both work on the host's files (host/files.h) and add nothing to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "host/files.h"

namespace korvalt {

class SubstringSet;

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
  // What the reader asks of the file at a time: 128 KiB stays in the processor's
  // cache between the copy out of the kernel and the passes over it, and takes half
  // as many reads as 64 KiB.
  static constexpr std::size_t kBufferSize = std::size_t{1} << 17;

  explicit TextReader(std::unique_ptr<InputFile> file, const SubstringSet* texts = nullptr);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // The next line, cut to its first maxLength bytes (the rest of it is skipped).
  // The view stays valid until the next call. False at the end of the text.
  bool ReadLine(std::string_view& line, std::size_t maxLength);
  // For a reader made with texts: hands the lines from the next to the end of the
  // text to visitor, each cut as ReadLine cuts it, but may pass over the lines in
  // which none of the texts stands (most of a log's lines, in a few instructions),
  // unless the visitor asked for the line. The first line is always handed over.
  void VisitLines(std::size_t maxLength, LineVisitor& visitor);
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
