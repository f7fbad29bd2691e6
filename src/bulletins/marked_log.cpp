#include "bulletins/marked_log.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace korvalt {

namespace {

constexpr std::size_t kBatchCount = 6;
constexpr std::size_t kBatchLines = 4096;
constexpr unsigned kMostMarkers = 4;

// A batch goes round: Free (the reader may fill it), Read, Marking, Marked (the
// scanner's), and Free again once the scanner has taken every line.
enum class Stage { Free, Read, Marking, Marked };

// Each on cache lines of its own, so the threads that fill and mark one batch do
// not slow down the scanner reading another.
struct alignas(64) Batch {
  Stage Step = Stage::Free;
  std::uint64_t Sequence = 0;      // its place in the log, so batches are marked in order
  std::string Text;                // the lines, back to back
  std::vector<std::uint32_t> Ends;  // where each line ends in Text
  std::vector<LineMarks> Marks;
  bool Last = false;               // the log ends after this batch
  std::exception_ptr Error;        // reading failed after this batch's lines

  std::string_view Line(std::size_t index) const {
    std::size_t start = index == 0 ? 0 : Ends[index - 1];
    return std::string_view(Text).substr(start, Ends[index] - start);
  }
};

unsigned MarkerThreads() {
  unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 2 ? cores - 2 : 1u, 1u, kMostMarkers);
}

}  // namespace

// Shared by the scanner's thread and the helper threads, which keep it alive: the
// reader may still be waiting in a read when the scanner stops early on an error.
struct MarkedLog::State {
  State(std::unique_ptr<InputFile> file, std::size_t maxLineLength)
      : Reader(std::move(file)), MaxLineLength(maxLineLength) {}

  TextReader Reader;
  const std::size_t MaxLineLength;
  std::array<Batch, kBatchCount> Batches;
  std::mutex Lock;
  std::condition_variable Changed;
  bool Stopping = false;

  // The scanner's place: the batch it reads (when Held) and the next line in it,
  // kept apart from what the other threads write.
  struct alignas(64) Place {
    std::uint64_t Current = 0;
    const Batch* Held = nullptr;
    std::size_t NextLine = 0;
    std::uint32_t LineStart = 0;
    bool Finished = false;
    bool Inline = false;  // no reader thread: Next reads the log itself
  } Scanner;

  void Advance(Batch& batch, Stage step) {
    {
      std::lock_guard<std::mutex> hold(Lock);
      batch.Step = step;
    }
    Changed.notify_all();
  }

  // Reads the log into the batches in turn until it ends or fails.
  void ReadAll() {
    for (std::uint64_t sequence = 0;; ++sequence) {
      Batch& batch = Batches[sequence % kBatchCount];
      {
        std::unique_lock<std::mutex> hold(Lock);
        Changed.wait(hold, [&] { return Stopping || batch.Step == Stage::Free; });
        if (Stopping) return;
      }
      Fill(batch, sequence);
      Advance(batch, Stage::Read);
      if (batch.Last) return;
    }
  }

  void Fill(Batch& batch, std::uint64_t sequence) {
    batch.Sequence = sequence;
    batch.Text.clear();
    batch.Ends.clear();
    batch.Last = false;
    batch.Error = nullptr;
    try {
      std::string_view line;
      while (batch.Ends.size() < kBatchLines) {
        if (!Reader.ReadLine(line, MaxLineLength)) {
          batch.Last = true;
          break;
        }
        batch.Text.append(line);
        batch.Ends.push_back(static_cast<std::uint32_t>(batch.Text.size()));
      }
    } catch (...) {
      batch.Error = std::current_exception();
      batch.Last = true;
    }
  }

  // Marks read batches, the earliest first, until told to stop.
  void MarkAll() {
    for (;;) {
      Batch* batch = nullptr;
      {
        std::unique_lock<std::mutex> hold(Lock);
        Changed.wait(hold, [&] { return Stopping || (batch = EarliestRead()) != nullptr; });
        if (Stopping) return;
        batch->Step = Stage::Marking;
      }
      Mark(*batch);
      Advance(*batch, Stage::Marked);
    }
  }

  static void Mark(Batch& batch) {
    batch.Marks.resize(batch.Ends.size());
    for (std::size_t i = 0; i < batch.Ends.size(); ++i) batch.Marks[i] = MarkLine(batch.Line(i));
  }

  // Waits until the scanner's batch is read, and marks it on this thread when no
  // marker has taken it yet (so one core, or no marker thread at all, still works).
  void TakeCurrent(Batch& batch) {
    std::unique_lock<std::mutex> hold(Lock);
    Changed.wait(hold, [&] { return batch.Step == Stage::Read || batch.Step == Stage::Marked; });
    if (batch.Step == Stage::Marked) return;
    batch.Step = Stage::Marking;
    hold.unlock();
    Mark(batch);
    hold.lock();
    batch.Step = Stage::Marked;
  }

  Batch* EarliestRead() {
    Batch* earliest = nullptr;
    for (Batch& batch : Batches) {
      if (batch.Step == Stage::Read && (earliest == nullptr || batch.Sequence < earliest->Sequence)) earliest = &batch;
    }
    return earliest;
  }
};

MarkedLog::MarkedLog(std::unique_ptr<InputFile> file, std::size_t maxLineLength)
    : state_(std::make_shared<State>(std::move(file), maxLineLength)) {
  try {
    std::thread([state = state_] { state->ReadAll(); }).detach();
  } catch (const std::system_error&) {
    state_->Scanner.Inline = true;  // no thread to be had: read on the scanner's thread
    return;
  }
  try {
    for (unsigned i = 0; i < MarkerThreads(); ++i) std::thread([state = state_] { state->MarkAll(); }).detach();
  } catch (const std::system_error&) {
    // Fewer markers: the scanner's thread marks what they do not.
  }
}

MarkedLog::~MarkedLog() {
  {
    std::lock_guard<std::mutex> hold(state_->Lock);
    state_->Stopping = true;
  }
  state_->Changed.notify_all();
}

bool MarkedLog::Next(std::string_view& line, LineMarks& marks) {
  State& s = *state_;
  State::Place& place = s.Scanner;
  if (place.Inline) {
    if (!s.Reader.ReadLine(line, s.MaxLineLength)) return false;
    marks = MarkLine(line);
    return true;
  }
  while (!place.Finished) {
    if (place.Held == nullptr) {
      Batch& batch = s.Batches[place.Current % kBatchCount];
      s.TakeCurrent(batch);
      place.Held = &batch;
      place.NextLine = 0;
      place.LineStart = 0;
    }
    const Batch& batch = *place.Held;
    if (place.NextLine < batch.Ends.size()) {
      std::uint32_t end = batch.Ends[place.NextLine];
      line = std::string_view(batch.Text.data() + place.LineStart, end - place.LineStart);
      marks = batch.Marks[place.NextLine];
      place.LineStart = end;
      ++place.NextLine;
      return true;
    }
    if (batch.Last) {
      place.Finished = true;
      if (batch.Error) std::rethrow_exception(batch.Error);
      break;
    }
    place.Held = nullptr;
    ++place.Current;
    s.Advance(s.Batches[(place.Current - 1) % kBatchCount], Stage::Free);
  }
  return false;
}

void MarkedLog::Close() { state_->Reader.Close(); }

}  // namespace korvalt
