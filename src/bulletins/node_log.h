// One node's activity log read to its end into the scanner: the fast path of a
// bulletin run behind one call. The log is read in turn, a buffer at a time, and
// only the lines that hold a marker (or are read as date lines) are looked at; the
// completed calls become caller rows, written into the bulletins' buffers as they
// come. A large log, where more than one processor is free, is scanned in parts
// side by side (bulletins/log_parts.h), with the same rows and the same end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "bulletins/bulletin_writer.h"
#include "bulletins/log_scanner.h"
#include "host/files.h"
#include "host/threads.h"

namespace korvalt {

// When a log is scanned in parts. Below kLeastSize a log is scanned on the calling
// thread with today's memory: 8 MiB, a few years of a busy board's calls, is read
// and scanned in tens of milliseconds, less than starting threads can win back.
// A part is about kPartSize: large enough that the hand-overs between the threads
// (a few for each part, each a wake of a sleeping thread) cost little beside its
// scan, small enough that the parts held for their turn stay within a few tens of
// MiB. No part is taken while the rows (and calls, for the web page) held, with
// the most a part has held for each part being scanned, pass kHeldBudget, as a
// log of short calls gives more rows' bytes than it has. kMostWorkers is a middle course: fewer workers
// take more wall time, more take more processor time, as they share the
// processors' memory and caches.
struct LogSplit {
  static constexpr std::uint64_t kLeastSize = std::uint64_t{8} << 20;
  static constexpr std::uint64_t kPartSize = std::uint64_t{4} << 20;
  static constexpr std::size_t kHeldBudget = std::size_t{48} << 20;
  static constexpr unsigned kMostWorkers = 12;
  Threads* Workers = nullptr;  // null: the log is scanned on the calling thread
  std::uint64_t LeastSize = kLeastSize;
  std::uint64_t PartSize = kPartSize;
  std::size_t HeldBudget = kHeldBudget;
};

// When it returns, every caller row is written through writer (and each call to
// alsoTo, when given) and the log is closed, so the writer is free for the node's
// totals; a read or write error is raised after the rows before it.
void ScanNodeLog(LogScanner& scanner, std::unique_ptr<InputFile> log, BulletinWriter& writer, DateProgress& progress,
                 CallWriter* alsoTo = nullptr, const LogSplit& split = {});

}  // namespace korvalt
