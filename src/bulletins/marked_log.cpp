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
#include <utility>
#include <vector>

#include "platform/quiet_thread.h"

namespace korvalt {

namespace {

constexpr std::uint64_t kPartBytes = 128 * 1024;
constexpr unsigned kMostReaders = 8;
// Parts held besides the one each reader fills: filled parts waiting for the
// scanner, so that readers seldom wait when the scanner's thread is not running.
constexpr unsigned kSpareParts = 4;
constexpr char kEndOfText = 26;  // Ctrl-Z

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

enum class Stage { Free, Filling, Ready };

// The lines that start in one part of the log, marked. Each on cache lines of its
// own, so that the threads filling one part do not slow the scanner reading another.
struct alignas(64) Part {
  Stage Step = Stage::Free;
  std::condition_variable Changed;  // Step changed: the one reader and the scanner that wait for this part
  std::uint64_t Expected = 0;  // the number of the part this slot takes next
  MarkedLines Lines;
  bool Last = false;           // the text ends in this part
  std::exception_ptr Error;          // reading failed after this part's lines
};

unsigned ReaderThreads() {
  unsigned cores = UsableProcessors();
  return std::clamp(cores, 1u, kMostReaders);
}

}  // namespace

// Shared by the scanner's thread and the reader threads, which keep it alive: a
// reader may still be in a read when the scanner stops early on an error.
struct MarkedLog::State {
  State(std::unique_ptr<InputFile> file, std::size_t maxLineLength)
      : Log(std::move(file)), MaxLineLength(maxLineLength) {}

  std::unique_ptr<InputFile> Log;
  const std::size_t MaxLineLength;
  std::uint64_t PartCount = 0;
  std::unique_ptr<TextReader> InTurn;  // a log that is read in turn, on the scanner's thread
  MarkedLines InTurnLines;
  std::exception_ptr InTurnError;
  bool InTurnEnded = false;
  std::vector<Part> Parts;             // part n is held by Parts[n % Parts.size()]
  // What the threads change under the lock, on cache lines apart from the fields
  // above, which the scanner reads for every line.
  alignas(64) std::mutex Lock;
  std::condition_variable Ended;  // a reader thread ended
  bool Stopping = false;
  std::uint64_t NextToRead = 0;
  unsigned Running = 0;  // reader threads not yet ended

  // The scanner's place, kept apart from what the readers write.
  struct alignas(64) Place {
    std::uint64_t Current = 0;
    Part* Held = nullptr;
    bool Finished = false;
  } Scanner;

  // The remainder is below Parts.size(), so it fits a size_t on every target.
  Part& Holder(std::uint64_t number) { return Parts[static_cast<std::size_t>(number % Parts.size())]; }

  void ReadParts() {
    for (;;) {
      Part* part = nullptr;
      std::uint64_t number = 0;
      {
        std::unique_lock<std::mutex> hold(Lock);
        if (!Stopping && NextToRead < PartCount) {
          number = NextToRead++;
          part = &Holder(number);
          part->Changed.wait(hold,
                             [&] { return Stopping || (part->Step == Stage::Free && part->Expected == number); });
        }
        if (Stopping || part == nullptr) {
          --Running;
          Ended.notify_all();
          return;
        }
        part->Step = Stage::Filling;
      }
      Fill(*part, number);
      {
        std::lock_guard<std::mutex> hold(Lock);
        part->Step = Stage::Ready;
      }
      part->Changed.notify_all();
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

  Part& TakeCurrent() {
    Part& part = Holder(Scanner.Current);
    std::unique_lock<std::mutex> hold(Lock);
    part.Changed.wait(hold, [&] { return part.Step == Stage::Ready; });
    return part;
  }

  void Release(Part& part) {
    {
      std::lock_guard<std::mutex> hold(Lock);
      part.Step = Stage::Free;
      part.Expected += Parts.size();
    }
    part.Changed.notify_all();
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> hold(Lock);
      Stopping = true;
    }
    for (Part& part : Parts) part.Changed.notify_all();
  }
};

MarkedLog::MarkedLog(std::unique_ptr<InputFile> file, std::size_t maxLineLength)
    : state_(std::make_shared<State>(std::move(file), maxLineLength)) {
  State& s = *state_;
  std::uint64_t size = s.Log->SizeForParts();
  s.PartCount = (size + kPartBytes - 1) / kPartBytes;
  unsigned readers = ReaderThreads();
  unsigned started = 0;
  if (s.PartCount > 1) {
    s.Parts = std::vector<Part>(readers + kSpareParts);
    for (std::size_t i = 0; i < s.Parts.size(); ++i) s.Parts[i].Expected = i;
    for (; started < readers; ++started) {
      std::lock_guard<std::mutex> hold(s.Lock);  // a reader cannot end before it is counted
      try {
        StartQuietThread([state = state_] { state->ReadParts(); }).detach();
      } catch (const std::system_error&) {
        break;  // fewer threads, or none: then the log is read in turn
      }
      ++s.Running;
    }
  }
  if (started == 0) s.InTurn = std::make_unique<TextReader>(std::move(s.Log), &LogMarkers());
}

MarkedLog::~MarkedLog() { state_->Stop(); }

bool MarkedLog::NextLines(const MarkedLines*& lines) {
  State& s = *state_;
  if (s.InTurn) {
    if (s.InTurnError) std::rethrow_exception(std::exchange(s.InTurnError, nullptr));
    if (s.InTurnEnded) return false;
    s.InTurnLines.Clear();
    try {
      std::uint64_t until = s.InTurn->NextLineOffset() + kPartBytes;  // a part's worth at a time
      s.InTurnEnded = !s.InTurn->VisitLines(s.MaxLineLength, until, s.InTurnLines);
    } catch (...) {
      s.InTurnError = std::current_exception();  // raised after these lines
      s.InTurnEnded = true;
    }
    lines = &s.InTurnLines;
    return true;
  }
  State::Place& place = s.Scanner;
  if (place.Held != nullptr) {
    if (place.Held->Last) {
      place.Finished = true;
      if (place.Held->Error) std::rethrow_exception(place.Held->Error);
    }
    s.Release(*place.Held);
    place.Held = nullptr;
    ++place.Current;
  }
  if (place.Finished || place.Current >= s.PartCount) return false;
  place.Held = &s.TakeCurrent();
  lines = &place.Held->Lines;
  return true;
}

void MarkedLines::Clear() {
  Steps.clear();
  Dates.clear();
  Rest = {};
  NextMayBeDateLine = true;
}

bool MarkedLines::Visit(std::string_view line, std::uint32_t markers) {
  LineMarks marks = MarksOf(markers);
  bool mayBeDateLine = std::exchange(NextMayBeDateLine, marks.Separator);
  if (!mayBeDateLine && !marks.Separator && OnlyCounts(marks.Event)) {
    ++Rest[static_cast<std::size_t>(marks.Event)];
    return false;
  }
  MarkedStep& step = Steps.emplace_back();
  step.CountedBefore = std::exchange(Rest, EventCounts{});
  step.Marks = marks;
  step.Time = SignOffTime(line);
  step.HasDate = mayBeDateLine;
  if (mayBeDateLine) Dates.push_back(ReadDateLine(line));
  return marks.Separator;
}

void MarkedLog::Close() {
  State& s = *state_;
  if (s.InTurn) {
    s.InTurn->Close();
    return;
  }
  s.Stop();
  {
    std::unique_lock<std::mutex> hold(s.Lock);
    s.Ended.wait(hold, [&] { return s.Running == 0; });
  }
  s.Log->Close();
}

}  // namespace korvalt
