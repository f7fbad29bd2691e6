#include "bulletins/marked_log.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "host/hand_off.h"
#include "scan/line_stops.h"
#include "scan/text_files.h"

namespace korvalt {

namespace {

// Each part costs a hand-off each way, which often wakes a thread: larger parts
// and fewer readers wake fewer. Four readers keep ahead of the scanner's thread.
constexpr std::uint64_t kPartBytes = 256 * 1024;
constexpr unsigned kMostReaders = 4;
// Parts held besides the one each reader fills: filled parts waiting for the
// scanner, so that readers seldom wait when the scanner's thread is not running.
// They are shared out among the readers' lanes.
constexpr unsigned kSpareParts = 2;
// A reader that waits for a part to fill is woken only once this many are free,
// and fills them in a row: half the wake-ups, for a part more in each lane.
constexpr std::size_t kPartsPerWakeUp = 2;

// The shared log read from an offset on, for the TextReader of one part.
class PartFile final : public InputFile {
 public:
  PartFile(InputFile& log, std::uint64_t offset) : log_(log), offset_(offset) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t got = log_.ReadAt(buffer, size, offset_);
    offset_ += got;
    return got;
  }
  void Close() override {}

 private:
  InputFile& log_;
  std::uint64_t offset_;
};

// Where the first line that starts at or after start begins: just after the
// first line end at or after start - 1 (both bytes of a CR LF). kNone when no line
// starts before end; kEnded when a Ctrl-Z comes first, which ends the text.
constexpr std::uint64_t kNone = ~std::uint64_t{0};
constexpr std::uint64_t kEnded = kNone - 1;

std::uint64_t FirstLineStart(InputFile& log, std::uint64_t start, std::uint64_t end) {
  if (start == 0) return 0;
  std::array<char, 4096> window;
  for (std::uint64_t at = start - 1; at < end;) {
    std::size_t got = log.ReadAt(window.data(), window.size(), at);
    for (std::size_t i = 0; i + 1 < got || (i < got && got < window.size()); ++i) {
      char c = window[i];
      if (c == kEndOfText) return kEnded;
      if (c == '\n') return at + i + 1;
      if (c == '\r') return at + i + (i + 1 < got && window[i + 1] == '\n' ? 2 : 1);
    }
    if (got < window.size()) return kNone;  // the file ends in this line
    at += got - 1;  // the last byte is looked at again, with the one after it
  }
  return kNone;
}

// The lines that start in one part of the log, marked.
struct Part {
  MarkedLines Lines;
  bool Last = false;         // the text ends in this part
  std::exception_ptr Error;  // reading failed after this part's lines
};

// One reader's parts. Part n of the log is read by reader n % Readers, so the parts
// that come out of the readers' lanes in turn are the log's parts in file order.
struct Lane {
  explicit Lane(std::size_t parts) : Parts(parts), Filled(parts), Free(parts, kPartsPerWakeUp) {}
  const std::size_t Parts;
  HandOff<Part> Filled;
  HandOff<Part> Free;
};

}  // namespace

struct MarkedLog::State {
  State(std::unique_ptr<InputFile> file, std::size_t maxLineLength)
      : Log(std::move(file)), MaxLineLength(maxLineLength) {}
  ~State() { StopReaders(); }

  std::unique_ptr<InputFile> Log;
  const std::size_t MaxLineLength;
  std::uint64_t PartCount = 0;
  std::unique_ptr<TextReader> InTurn;  // a log that is read in turn, on the scanner's thread
  MarkedLines InTurnLines;
  std::exception_ptr InTurnError;
  bool InTurnEnded = false;
  // A log read in parts: the scanner holds part Current while it scans it.
  unsigned Readers = 0;
  std::vector<std::unique_ptr<Lane>> Lanes;
  Part Held;
  bool Holding = false;
  bool Finished = false;
  std::uint64_t Current = 0;
  std::vector<std::jthread> ReaderThreads;  // last, so that they end before the rest goes

  // Starts as many readers as there are processors to run them (at most
  // kMostReaders), fewer when the host refuses threads; then gives each its parts.
  void StartReaders(Threads& threads) {
    unsigned wanted = std::clamp(threads.UsableProcessors(), 1u, kMostReaders);
    // As many parts in all as one for each reader and the spare ones, and in each
    // lane at least the parts of a wake-up.
    std::size_t parts = std::max<std::size_t>(kPartsPerWakeUp, (wanted + kSpareParts) / wanted);
    for (unsigned reader = 0; reader < wanted; ++reader) Lanes.push_back(std::make_unique<Lane>(parts));
    for (unsigned reader = 0; reader < wanted; ++reader) {
      std::jthread thread = threads.Start([this, reader](std::stop_token stop) { ReadParts(reader, stop); });
      if (!thread.joinable()) break;
      ReaderThreads.push_back(std::move(thread));
    }
    // Set before the first part goes in, which every reader waits for.
    Readers = static_cast<unsigned>(ReaderThreads.size());
    for (unsigned reader = 0; reader < Readers; ++reader) {
      for (std::size_t i = 0; i < Lanes[reader]->Parts; ++i) Lanes[reader]->Free.Put(Part{});
    }
  }

  void ReadParts(unsigned reader, std::stop_token stop) {
    Lane& lane = *Lanes[reader];
    Part part;
    for (std::uint64_t number = reader; lane.Free.Take(part, stop) && number < PartCount; number += Readers) {
      Fill(part, number);
      if (!lane.Filled.Put(std::move(part), stop)) return;
    }
  }

  void Fill(Part& part, std::uint64_t number) {
    part.Lines.Clear();
    part.Last = false;
    part.Error = nullptr;
    try {
      std::uint64_t start = number * kPartBytes;
      std::uint64_t end = number + 1 == PartCount ? kNone : start + kPartBytes;
      std::uint64_t first = FirstLineStart(*Log, start, end);
      part.Last = first == kEnded;
      if (part.Last || first >= end) return;
      TextReader reader(std::make_unique<PartFile>(*Log, first), &LogMarkers());
      std::uint64_t until = end == kNone ? kNone : end - first;
      part.Last = !reader.VisitLines(MaxLineLength, until, part.Lines);
    } catch (...) {
      part.Error = std::current_exception();
      part.Last = true;
    }
  }

  bool NextInTurn(const MarkedLines*& lines) {
    if (InTurnError) std::rethrow_exception(std::exchange(InTurnError, nullptr));
    if (InTurnEnded) return false;
    InTurnLines.Clear();
    try {
      std::uint64_t until = InTurn->NextLineOffset() + kPartBytes;  // a part's worth at a time
      InTurnEnded = !InTurn->VisitLines(MaxLineLength, until, InTurnLines);
    } catch (...) {
      InTurnError = std::current_exception();  // raised after these lines
      InTurnEnded = true;
    }
    lines = &InTurnLines;
    return true;
  }

  // The lane of the part being scanned; the remainder is below Readers, so it fits
  // a size_t on every target.
  Lane& CurrentLane() { return *Lanes[static_cast<std::size_t>(Current % Readers)]; }

  bool NextPart(const MarkedLines*& lines) {
    if (std::exchange(Holding, false)) {
      if (Held.Last) {
        Finished = true;
        if (Held.Error) std::rethrow_exception(Held.Error);
      }
      CurrentLane().Free.Put(std::move(Held));
      ++Current;
    }
    if (Finished || Current >= PartCount) return false;
    CurrentLane().Filled.Take(Held);
    Holding = true;
    lines = &Held.Lines;
    return true;
  }

  void StopReaders() {
    for (std::jthread& thread : ReaderThreads) thread.request_stop();
    ReaderThreads.clear();
  }
};

MarkedLog::MarkedLog(std::unique_ptr<InputFile> file, std::size_t maxLineLength, Threads& threads)
    : state_(std::make_unique<State>(std::move(file), maxLineLength)) {
  State& s = *state_;
  std::uint64_t size = s.Log->SizeForParts();
  s.PartCount = (size + kPartBytes - 1) / kPartBytes;
  if (s.PartCount > 1) s.StartReaders(threads);
  if (s.Readers == 0) s.InTurn = std::make_unique<TextReader>(std::move(s.Log), &LogMarkers());
}

MarkedLog::~MarkedLog() = default;

bool MarkedLog::NextLines(const MarkedLines*& lines) {
  State& s = *state_;
  return s.InTurn ? s.NextInTurn(lines) : s.NextPart(lines);
}

void MarkedLog::Close() {
  State& s = *state_;
  if (s.InTurn) {
    s.InTurn->Close();
    return;
  }
  s.StopReaders();
  s.Log->Close();
}

}  // namespace korvalt
