// One node's activity log read to its end into the scanner: the fast path of a
// bulletin run behind one call. The log is read in turn on the calling thread, a
// buffer at a time, and only the lines that hold a marker (or are read as date
// lines) are looked at; the completed calls become caller rows there too, and the
// bulletins' files are written behind it (see host/files.h). One thread scans:
// threads that read parts of the log at once saved wall time but took a quarter to
// a half more processor time in all.
#pragma once

#include <memory>

#include "bulletins/bulletin_writer.h"
#include "bulletins/log_scanner.h"
#include "host/files.h"

namespace korvalt {

// When it returns, every caller row is written through writer and the log is
// closed, so the writer is free for the node's totals; a read or write error is
// raised after the rows before it.
void ScanNodeLog(LogScanner& scanner, std::unique_ptr<InputFile> log, BulletinWriter& writer,
                 DateProgress& progress);

}  // namespace korvalt
