// A node's activity log read ahead for the scanner. A regular file is cut into
// parts that helper threads read at once, each through a TextReader of its own, and
// mark (MarkLine, and ReadDateLine for the lines that may be date lines); Next hands the lines to the scanner in file order, exactly as one
// TextReader would give them. A file that can only be read in turn (a FIFO) is read
// on the calling thread. A few parts are in hand at a time, so memory does not grow
// with the log, and the scanner's own state stays on the calling thread. A read
// error is raised by Next after the lines before it.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "bulletins/log_scanner.h"
#include "platform/files.h"

namespace korvalt {

class MarkedLog {
 public:
  MarkedLog(std::unique_ptr<InputFile> file, std::size_t maxLineLength);
  ~MarkedLog();
  MarkedLog(const MarkedLog&) = delete;
  MarkedLog& operator=(const MarkedLog&) = delete;

  // The next line and its marks, and its date-line facts where they were read
  // beforehand (else null); all stay valid until the next call. False at the end.
  bool Next(std::string_view& line, LineMarks& marks, const DateLineFacts*& facts);
  // Closes the log; after Next has returned false.
  void Close();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace korvalt
