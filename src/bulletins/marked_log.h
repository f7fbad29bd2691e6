// A node's activity log read ahead for the scanner: one thread reads its lines
// (TextReader, each cut to maxLineLength) into a small ring of batches, others mark
// them (MarkLine), and Next hands them to the scanner in file order. The ring has a
// fixed size, so memory does not grow with the log; the scanner's own state stays
// on the calling thread. A read error is raised by Next after the lines before it.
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

  // The next line and its marks; the view stays valid until the next call. False
  // at the end of the log.
  bool Next(std::string_view& line, LineMarks& marks);
  // Closes the log; after Next has returned false.
  void Close();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace korvalt
