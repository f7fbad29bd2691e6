// One node's activity log read to its end into the scanner: the fast path of a
// bulletin run behind one call. The log is read in turn, a buffer at a time, and
// only the lines that hold a marker (or are read as date lines) are looked at; the
// completed calls become caller rows, written into the bulletins' buffers as they
// come, all on the calling thread.
#pragma once

#include <memory>

#include "bulletins/bulletin_writer.h"
#include "bulletins/log_scanner.h"
#include "host/files.h"

namespace korvalt {

// Where else the completed calls go, each after its bulletin row: the web page.
class CallWriter {
 public:
  virtual ~CallWriter() = default;
  virtual void WriteCall(const CallRecord& call) = 0;
};

// When it returns, every caller row is written through writer (and each call to
// alsoTo, when given) and the log is closed, so the writer is free for the node's
// totals; a read or write error is raised after the rows before it.
void ScanNodeLog(LogScanner& scanner, std::unique_ptr<InputFile> log, BulletinWriter& writer, DateProgress& progress,
                 CallWriter* alsoTo = nullptr);

}  // namespace korvalt
