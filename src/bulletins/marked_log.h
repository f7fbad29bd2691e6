// A node's activity log read ahead for the scanner. A regular file is cut into
// parts that helper threads read at once, each through a TextReader of its own
// that finds the log's markers (LogMarkers) in its lines; each line is marked
// (MarksOf, and ReadDateLine for the lines that may be date lines). NextLines hands
// the lines to the scanner in file order, with the same effect on it as one
// TextReader and ScanLine for every line. A file that can only be read in turn (a
// FIFO) is read on the calling thread. A few parts are in hand at a time, so
// memory does not grow with the log, and the scanner's own state stays on the
// calling thread. A read error is raised by NextLines after the lines before it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bulletins/log_scanner.h"
#include "scan/text_files.h"

namespace korvalt {

// What the scanner takes of a run of the log's lines, in file order. A line that
// can change the scanner's state is kept on its own, as a step: one that may be a
// date line (the first of the run, and each after a separator), a separator, and
// one whose event does more than count (OnlyCounts). Every other line is only
// counted by its event, into the step after it or, after the last step, into Rest:
// inside a call such a line adds one to its event's count, outside one it does
// nothing, and it never opens or closes a call. A line with no marker at all
// need not be seen, unless it may be a date line. The text itself is not kept.
struct MarkedStep {
  EventCounts CountedBefore{};
  LineMarks Marks;
  ShortString<5> Time;   // SignOffTime, for a sign-off
  bool HasDate = false;  // the next of Dates is what this line gives read as a date line
};

struct MarkedLines final : LineVisitor {
  std::vector<MarkedStep> Steps;
  std::vector<DateLineFacts> Dates;
  EventCounts Rest{};
  bool NextMayBeDateLine = true;

  void Clear();
  // The next line, and what LogMarkers found in it; true when the line after it
  // may be a date line, which must then be seen too.
  bool Visit(std::string_view line, std::uint32_t markers) override;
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
