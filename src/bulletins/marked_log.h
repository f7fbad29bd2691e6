// A node's activity log read ahead for the scanner. A regular file is cut into
// parts that helper threads read at once, each through a TextReader of its own
// that finds the log's markers (LogMarkers) in its lines, which it marks
// (MarkedLines). NextLines hands the lines to the scanner in file order, with the
// same effect on it as one TextReader and ScanLine for every line. A file that can
// only be read in turn (a FIFO), or one the host gives no thread for, is read on
// the calling thread. A few parts are in hand at a time, so memory does not grow
// with the log, and the scanner's own state stays on the calling thread. A read
// error is raised by NextLines after the lines before it.
#pragma once

#include <cstddef>
#include <memory>

#include "bulletins/log_scanner.h"
#include "host/files.h"
#include "host/threads.h"

namespace korvalt {

class MarkedLog {
 public:
  MarkedLog(std::unique_ptr<InputFile> file, std::size_t maxLineLength, Threads& threads);
  ~MarkedLog();
  MarkedLog(const MarkedLog&) = delete;
  MarkedLog& operator=(const MarkedLog&) = delete;

  // The next lines, valid until the next call; false at the end of the log.
  bool NextLines(const MarkedLines*& lines);
  // Closes the log; after NextLines has returned false.
  void Close();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvalt
