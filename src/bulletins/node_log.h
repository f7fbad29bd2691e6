// One node's activity log read to its end into the scanner: the fast path of a
// bulletin run behind one call. The lines are read and marked ahead on the host's
// threads, the completed calls become caller rows written behind, and the dates
// the scanner passes go to progress on the calling thread. Without threads from
// the host all of it runs on the calling thread, with the same bytes.
#pragma once

#include <memory>

#include "bulletins/bulletin_writer.h"
#include "bulletins/log_scanner.h"
#include "host/files.h"
#include "host/threads.h"

namespace korvalt {

// Lines longer than 100 characters are cut. When it returns, every caller row is
// written through writer and the log is closed, so the writer is free for the
// node's totals; a read or write error is raised after the rows before it.
void ScanNodeLog(LogScanner& scanner, std::unique_ptr<InputFile> log, BulletinWriter& writer,
                 DateProgress& progress, Threads& threads);

}  // namespace korvalt
