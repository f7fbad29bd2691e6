// A large log scanned in parts side by side. The log is cut into parts of about a
// given size, each starting just after a line that holds a separator, so that it
// opens with a date line; worker threads scan the parts, each into rows of its
// own, as if no call were open before it. The calling thread takes the parts in
// log order and carries across each cut what a part could not know alone: a call
// left open before it adds its counts and new-user mark to the part's first call,
// or, when the part's date line does not open a call in the bulletin's period,
// goes on through the part, which is then scanned again on the calling thread.
// Each part's worker then writes its rows into each file in turn, while they are
// in its processor's cache.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bulletins/bulletin_writer.h"
#include "bulletins/log_scanner.h"
#include "host/files.h"
#include "host/threads.h"

namespace korvalt {

// How a log is cut into parts and scanned.
struct PartPlan {
  std::uint64_t LogSize = 0;
  std::uint64_t PartSize = 0;
  unsigned Workers = 0;        // the most threads that scan parts
  std::size_t HeldBudget = 0;  // no part is taken while the rows (and calls) held for their turn reach it

  // One for each cut at a multiple of PartSize, the first at 0.
  std::uint64_t PartCount() const { return (LogSize + PartSize - 1) / PartSize; }
};

// The scan of the log (its parts read through log) as ScanLog with listener would
// make it: the same rows in log order, the same dates, the same scanner at the
// end, an error raised after the rows before it. The rows are built as listener
// would build them through writer and given to alsoTo; the dates go to listener.
// The parts are scanned on threads of threads; false, with nothing written, when
// the host gives none.
bool ScanInParts(LogScanner& scanner, InputFile& log, const PartPlan& plan, BulletinWriter& writer, CallWriter* alsoTo,
                 ScanListener& listener, Threads& threads);

}  // namespace korvalt
