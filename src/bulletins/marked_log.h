// A node's activity log read ahead for the scanner. A regular file is cut into
// parts that helper threads read at once, each through a TextReader of its own, and
// mark (MarkLine, and ReadDateLine for the lines that may be date lines); NextLines hands the lines to the scanner in file order, exactly as one
// TextReader would give them. A file that can only be read in turn (a FIFO) is read
// on the calling thread. A few parts are in hand at a time, so memory does not grow
// with the log, and the scanner's own state stays on the calling thread. A read
// error is raised by NextLines after the lines before it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bulletins/log_scanner.h"
#include "platform/files.h"

namespace korvalt {

// A run of the log's lines in file order, as the scanner takes them: each line's
// marks and sign-off time, and, for the lines that may be date lines (the first,
// and each after a separator), listed in order in DateLines, what each gives read
// as one. The text itself is not kept: the scanner needs nothing else of a line.
struct MarkedLines {
  std::vector<LineMarks> Marks;
  std::vector<ShortString<5>> Times;  // SignOffTime of each line
  std::vector<std::uint32_t> DateLines;
  std::vector<DateLineFacts> Dates;

  std::size_t size() const { return Marks.size(); }
  void Clear();
  void Add(std::string_view line, bool mayBeDateLine);
};

class MarkedLog {
 public:
  MarkedLog(std::unique_ptr<InputFile> file, std::size_t maxLineLength);
  ~MarkedLog();
  MarkedLog(const MarkedLog&) = delete;
  MarkedLog& operator=(const MarkedLog&) = delete;

  // The next lines, valid until the next call; false at the end of the log.
  bool NextLines(const MarkedLines*& lines);
  // Closes the log; after NextLines has returned false.
  void Close();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace korvalt
