// A text file read line by line from a small buffer, with no vector pass: for
// the files that need no speed (KORVALT.CFG, a line count), and the reference that
// the marked reader (scan/marked_line_reader.h) is held to.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "host/files.h"

namespace korvalt {

// A line ends at LF, CR LF or a lone CR; Ctrl-Z ends the text; bytes are taken as
// they are. The last line needs no line end; nothing after the last line end is
// no line.
class LineReader {
 public:
  explicit LineReader(std::unique_ptr<InputFile> file);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line, cut to its first maxLength bytes (the rest of it is skipped).
  // The view stays valid until the next call. False at the end of the text.
  bool ReadLine(std::string_view& line, std::size_t maxLength);
  void Close();

 private:
  // The next byte of the file without taking it; false at its end.
  bool Peek(char& byte);

  std::unique_ptr<InputFile> file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  bool finished_ = false;  // end of file, Ctrl-Z or closed
  std::string line_;
};

}  // namespace korvalt
