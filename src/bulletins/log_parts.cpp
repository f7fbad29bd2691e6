#include "bulletins/log_parts.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scan/marked_line_reader.h"
#include "scan/text_format.h"
#include "scan/text_writer.h"

namespace korvalt {
namespace {

// ---- Where the parts start ------------------------------------------------------

// The bytes of a log from an offset on, read a block at a time, as a search for a
// part's start goes over them: from line stop to line stop.
class ByteStream {
 public:
  ByteStream(InputFile& log, std::uint64_t from, std::uint64_t size) : in_(log.Part(from, size)), offset_(from) {}

  // Moves past the next line stop (CR, LF or Ctrl-Z) and gives it, or -1 at the
  // end of the file; the bytes before it go to head, when given, up to
  // kLogLineLength in all.
  int PassStop(std::string* head) {
    for (;;) {
      if (at_ == filled_ && !Refill()) return -1;
      const char* start = block_.get() + at_;
      const char* end = block_.get() + filled_;
      const char* stop = std::find_if(start, end, [](char c) { return c == '\n' || c == '\r' || c == kEndOfText; });
      auto length = static_cast<std::size_t>(stop - start);
      if (head != nullptr && head->size() < kLogLineLength) {
        head->append(start, std::min(length, kLogLineLength - head->size()));
      }
      Skip(length);
      if (stop != end) {
        Skip(1);
        return static_cast<unsigned char>(*stop);
      }
    }
  }
  // Moves past the next byte when it is byte.
  void PassIf(char byte) {
    if (at_ == filled_ && !Refill()) return;
    if (block_[at_] == byte) Skip(1);
  }
  // The offset in the log of the next byte.
  std::uint64_t Offset() const { return offset_; }

 private:
  static constexpr std::size_t kBlockSize = 4096;  // nearly every search ends in its first block

  bool Refill() {
    at_ = 0;
    filled_ = in_->Read(block_.get(), kBlockSize);
    return filled_ > 0;
  }
  void Skip(std::size_t count) {
    at_ += count;
    offset_ += count;
  }

  std::unique_ptr<InputFile> in_;
  std::unique_ptr<char[]> block_ = std::make_unique_for_overwrite<char[]>(kBlockSize);
  std::size_t at_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t offset_;
};

// Where a part may start that follows the cut at from: just after the first line
// that starts at or after from, before limit, and holds a separator (in the part
// of it the scanner reads). Lines end as the log reader ends them, so the line
// before from is passed over whole. size when the text ends first; none when no
// such line starts before limit.
std::optional<std::uint64_t> NextPartStart(InputFile& log, std::uint64_t from, std::uint64_t limit,
                                           std::uint64_t size) {
  ByteStream bytes(log, from - 1, size);
  std::string head;    // the line's first kLogLineLength bytes
  bool whole = false;  // the line being read starts at or after from
  for (;;) {
    int stop = bytes.PassStop(whole ? &head : nullptr);
    if (stop < 0 || stop == kEndOfText) return size;
    if (stop == '\r') bytes.PassIf('\n');
    if (whole && HoldsSeparator(head)) return bytes.Offset();
    if (bytes.Offset() >= limit) return std::nullopt;
    whole = true;
    head.clear();
  }
}

// ---- One part's scan --------------------------------------------------------------

// Empties text, keeping its room for the next part's rows unless an unusual part
// made it large: one that took the bytes of cuts where no part starts.
void KeepRoomOf(HeldText& text) {
  constexpr std::size_t kKeptRoom = std::size_t{16} << 20;  // more than any part of LogSplit::kPartSize gives
  if (text.Capacity > kKeptRoom) text = HeldText{};
  text.Size = 0;
}

// A part of the log and what its scan gives, kept until the part's turn. Its
// buffers are kept from part to part.
struct ScannedPart {
  bool Empty = false;  // no part starts at its cut: the part before takes its bytes
  std::uint64_t From = 0;
  std::uint64_t To = 0;
  HeldText Plain;
  HeldText Colour;
  std::vector<CallRecord> Calls;  // with a call writer: the calls of the rows in Plain
  // The part's first row while its call's counts may go on from before the part,
  // and its lines, made at its turn, before the rows of Plain and Colour.
  std::optional<CallRecord> CarriedRow;
  HeldText LeadPlain;
  HeldText LeadColour;
  std::vector<LogDate> Dates;  // each that differs from the one before
  LogScanner End;              // Totals: the part's own
  bool EndOfText = false;      // a Ctrl-Z ended the text in it
  std::exception_ptr Error;    // raised at its turn, after its rows

  // What its findings hold until its turn: its rows and, for a call writer, its calls.
  std::size_t HeldBytes() const { return Plain.Size + Colour.Size + Calls.size() * sizeof(CallRecord); }

  void ClearFindings() {
    KeepRoomOf(Plain);
    KeepRoomOf(Colour);
    Calls.clear();
    CarriedRow.reset();
    LeadPlain.Size = 0;
    LeadColour.Size = 0;
    Dates.clear();
    EndOfText = false;
    Error = nullptr;
  }
};

// A part's findings, held in the part.
class PartListener final : public ScanListener {
 public:
  PartListener(ScannedPart& part, BulletinWriter& writer, bool keepCalls)
      : part_(part), writer_(writer), keepCalls_(keepCalls) {}
  void ShowDateProgress(std::int16_t day, std::int16_t month, std::int16_t year) override {
    part_.Dates.push_back(LogDate{month, day, year});
  }
  void WriteCallerRow(const CallRecord& call) override {
    if (part_.End.CountsFromBefore) {
      part_.CarriedRow = call;
      return;
    }
    korvalt::WriteCallerRow(writer_, call);
    if (keepCalls_) part_.Calls.push_back(call);
  }

 private:
  ScannedPart& part_;
  BulletinWriter& writer_;
  bool keepCalls_;
};

// Scans parts, one after another, each into rows built as shape builds them. It
// keeps its reader's buffer and its row layout from part to part, so that a part
// allocates nothing but what its findings need.
class PartScanner {
 public:
  explicit PartScanner(const BulletinWriter& shape)
      : writer_{nullptr, nullptr, shape.Ansi, shape.Colours, {}, {}}, reader_(nullptr, LogMarkers()) {}

  // The part's bytes scanned from start into it. Any error is kept in it, with the
  // rows before it.
  void Scan(InputFile& log, const LogScanner& start, bool keepCalls, ScannedPart& part) {
    part.ClearFindings();
    part.End = start;
    TextWriter plain(part.Plain);
    TextWriter colour(part.Colour);
    Into(plain, colour);
    PartListener listener(part, writer_, keepCalls);
    try {
      reader_.Reopen(log.Part(part.From, part.To));
      ScanLog(part.End, reader_, listener);
      part.EndOfText = reader_.EndOfTextMet();
      reader_.Close();
    } catch (...) {
      part.Error = std::current_exception();
    }
  }

  // The two lines of a caller row, as the rows of the parts are built.
  void MakeRow(const CallRecord& call, HeldText& plainText, HeldText& colourText) {
    plainText.Size = 0;
    colourText.Size = 0;
    TextWriter plain(plainText);
    TextWriter colour(colourText);
    Into(plain, colour);
    WriteCallerRow(writer_, call);
  }

 private:
  void Into(TextWriter& plain, TextWriter& colour) {
    writer_.Plain = &plain;
    writer_.Colour = &colour;
  }

  BulletinWriter writer_;
  MarkedLineReader reader_;
};

// One bulletin file's bytes of a part: its carried row's line, then its rows.
struct FileOfPart {
  HeldText ScannedPart::*Lead;
  HeldText ScannedPart::*Rows;
  TextWriter* BulletinWriter::*Writer;
};
constexpr std::array<FileOfPart, 2> kFilesOfPart{
    {{&ScannedPart::LeadPlain, &ScannedPart::Plain, &BulletinWriter::Plain},
     {&ScannedPart::LeadColour, &ScannedPart::Colour, &BulletinWriter::Colour}}};

// The order in which a worker writes its part: the colour file, the larger, first.
constexpr std::array<std::size_t, 2> kWriteOrder{1, 0};

void WriteFileOfPart(const ScannedPart& part, const FileOfPart& file, TextWriter& writer) {
  writer.Write((part.*file.Lead).View());
  writer.Write((part.*file.Rows).View());
}

// How a part after the first is scanned: as if its date line followed a call that
// ended, its call's counts marked as ones that may go on from before it.
LogScanner StartAfterCut(const ReportPeriod& period) {
  LogScanner start;
  start.Period = period;
  start.ExpectDateLine = true;
  start.CountsFromBefore = true;
  return start;
}

// How a part is scanned that follows what scanner has read: from scanner itself,
// with the part's own totals.
LogScanner StartFrom(const LogScanner& scanner) {
  LogScanner start = scanner;
  start.Totals = NodeTotals{};
  return start;
}

// ---- The parts side by side --------------------------------------------------------

// The worker threads and the parts they hand over. Part k covers the log from its
// start, found from its cut at k times the part size, to the next part's start.
// Each worker takes the next part not yet taken, finds its bounds and scans it
// into a slot. Once the caller has taken the part (in log order), the same worker
// writes the part's rows into each file as soon as the part before is written into
// it, while the rows are still in its processor's cache: rows handed to another
// processor to write cost several times more to copy into the files. The two
// files are written side by side, the colour one (the larger) first. A part is
// taken only while two more parts than workers are held and their rows stay
// below a budget, which bounds the memory; it goes into the slot freed last, so
// that a log whose rows keep few parts held touches few slots' buffers.
class PartCrew {
 public:
  PartCrew(InputFile& log, const PartPlan& plan, const LogScanner& scanner, BulletinWriter& bulletins, bool keepCalls)
      : log_(log),
        size_(plan.LogSize),
        partSize_(plan.PartSize),
        heldBudget_(plan.HeldBudget),
        partCount_(static_cast<std::size_t>(plan.PartCount())),
        bulletins_(bulletins),
        keepCalls_(keepCalls),
        first_(StartFrom(scanner)),
        firstGuess_(static_cast<std::size_t>(plan.PartSize) * kMostHeldPerLogByte),
        writeEnd_(partCount_) {}
  ~PartCrew() {
    {
      std::lock_guard lock(guard_);
      stopping_ = true;
    }
    roomMade_.notify_all();
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) turns_[slot].notify_all();
    threads_.clear();  // each waits for its thread
  }
  PartCrew(const PartCrew&) = delete;
  PartCrew& operator=(const PartCrew&) = delete;

  // The workers; false when the host gave none.
  bool Start(Threads& threads, unsigned count) {
    slots_.resize(std::size_t{count} + 2);
    cuts_.resize(partCount_);
    held_.assign(slots_.size(), kNoPart);
    heldBytes_.assign(slots_.size(), 0);
    slotOf_.assign(slots_.size(), kNoPart);
    for (std::size_t slot = slots_.size(); slot > 0; --slot) freeSlots_.push_back(slot - 1);
    turns_ = std::make_unique<std::condition_variable[]>(slots_.size());
    for (unsigned i = 0; i < count; ++i) {
      std::unique_ptr<WorkerThread> thread = threads.Start([this] { Work(); });
      if (!thread) break;
      threads_.push_back(std::move(thread));
    }
    return !threads_.empty();
  }

  std::size_t PartCount() const { return partCount_; }

  // The part, once it is scanned; it stays the caller's until Merged.
  ScannedPart& Await(std::size_t index) {
    std::unique_lock lock(guard_);
    awaited_ = index;
    partDone_.wait(lock, [&] { return index < next_ && held_[SlotOf(index)] == index; });
    return slots_[SlotOf(index)];
  }
  // The caller is done with the part, the last when the text ended in it: its
  // worker may write it. Raises a worker's write error.
  void Merged(std::size_t index, bool last) {
    std::size_t slot = 0;
    {
      std::lock_guard lock(guard_);
      mergedCount_ = index + 1;
      if (last) writeEnd_ = mergedCount_;
      if (writeError_) std::rethrow_exception(writeError_);
      slot = SlotOf(index);
    }
    turns_[slot].notify_one();
  }
  // Until every part merged is written; raises a worker's write error.
  void AwaitWritten() {
    std::unique_lock lock(guard_);
    written_.wait(lock, [&] { return WrittenIntoBoth() == mergedCount_ || writeError_; });
    if (writeError_) std::rethrow_exception(writeError_);
  }

 private:
  static constexpr std::size_t kNoPart = ~std::size_t{0};
  // A first guess at the most a part's findings can hold: a log of nothing but the
  // shortest calls gives about 2.75 bytes of rows for each byte of it (4.3 with
  // the calls kept for a call writer).
  static constexpr std::size_t kMostHeldPerLogByte = 3;

  // The slot of a part taken and not yet written into both (under the lock): no
  // more parts than slots are, so each has its own place in slotOf_.
  std::size_t SlotOf(std::size_t index) const { return slotOf_[index % slotOf_.size()]; }
  std::size_t WrittenIntoBoth() const { return std::min(writtenInto_[0], writtenInto_[1]); }
  // Whether the parts written into both files since `before` free their slots and
  // their findings' bytes (under the lock).
  bool Released(std::size_t before) {
    for (std::size_t index = before; index < WrittenIntoBoth(); ++index) {
      heldTotal_ -= heldBytes_[SlotOf(index)];
      freeSlots_.push_back(SlotOf(index));
    }
    return WrittenIntoBoth() > before;
  }
  // Whether the next part may be taken (under the lock): while its slot is free
  // and the bytes held, with as many as the most a part has held (a first guess
  // before the first) for each part being scanned, stay below the budget. Every part held is one that will be
  // written, and every part scanned becomes one held, so the budget frees again.
  bool RoomForNext() const {
    std::size_t most = mostHeld_ > 0 ? mostHeld_ : firstGuess_;
    return !freeSlots_.empty() && heldTotal_ + scanning_ * most < heldBudget_;
  }

  // Where the part starts and ends. A part whose cut finds no start is empty.
  void FindBounds(std::size_t index, ScannedPart& part) {
    part.Empty = false;
    part.From = 0;
    if (index > 0) {
      std::optional<std::uint64_t> start = StartAtCut(index);
      part.Empty = !start || *start >= size_;
      if (part.Empty) return;
      part.From = *start;
    }
    part.To = size_;
    try {
      for (std::size_t next = index + 1; next < partCount_; ++next) {
        std::optional<std::uint64_t> start = StartAtCut(next);
        if (start) {
          part.To = *start;
          break;
        }
      }
    } catch (...) {
      // The part then runs to the end, the last one taken: its scan meets the
      // read error where the log's scan on one thread would.
      part.To = size_;
    }
  }
  // Each cut's start is searched once: by the worker of the part before it or by
  // its own, whichever comes first.
  std::optional<std::uint64_t> StartAtCut(std::size_t index) {
    {
      std::lock_guard lock(guard_);
      if (cuts_[index].Known) return cuts_[index].Start;
    }
    std::uint64_t cut = index * partSize_;
    std::optional<std::uint64_t> start = NextPartStart(log_, cut, cut + partSize_, size_);
    std::lock_guard lock(guard_);
    cuts_[index] = {true, start};
    return start;
  }

  void Work() {
    PartScanner scanner(bulletins_);
    for (;;) {
      std::size_t index = 0;
      std::size_t slot = 0;
      {
        std::unique_lock lock(guard_);
        roomMade_.wait(lock, [&] { return stopping_ || next_ == partCount_ || RoomForNext(); });
        if (stopping_ || next_ == partCount_) return;
        index = next_++;
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        slotOf_[index % slotOf_.size()] = slot;
        ++scanning_;
      }
      ScannedPart& part = slots_[slot];
      try {
        FindBounds(index, part);
        if (!part.Empty) scanner.Scan(log_, index == 0 ? first_ : StartAfterCut(first_.Period), keepCalls_, part);
      } catch (...) {
        part.ClearFindings();
        part.Error = std::current_exception();
      }
      bool awaited = false;
      {
        std::lock_guard lock(guard_);
        held_[slot] = index;
        heldBytes_[slot] = part.HeldBytes();
        heldTotal_ += heldBytes_[slot];
        mostHeld_ = std::max(mostHeld_, heldBytes_[slot]);
        --scanning_;
        awaited = awaited_ == index;
      }
      if (awaited) partDone_.notify_one();  // only the caller waits for parts
      roomMade_.notify_one();               // a part may have given fewer rows than the most
      for (std::size_t file : kWriteOrder) {
        if (!WriteInTurn(index, slot, file)) return;
      }
    }
  }

  // Writes the part into one file once the caller has taken it and the part before
  // is written into that file; false when it is not to be written (the text ended
  // before it, a write failed, the crew stops).
  bool WriteInTurn(std::size_t index, std::size_t slot, std::size_t file) {
    const ScannedPart& part = slots_[slot];
    {
      std::unique_lock lock(guard_);
      turns_[slot].wait(lock, [&] {
        return stopping_ || writeError_ || index >= writeEnd_ || (index < mergedCount_ && writtenInto_[file] == index);
      });
      if (stopping_ || writeError_ || index >= writeEnd_) return false;
    }
    try {
      if (!part.Empty) WriteFileOfPart(part, kFilesOfPart[file], *(bulletins_.*kFilesOfPart[file].Writer));
    } catch (...) {
      {
        std::lock_guard lock(guard_);
        writeError_ = std::current_exception();
      }
      written_.notify_one();
      return false;
    }
    bool roomMade = false;
    std::size_t nextSlot = kNoPart;
    {
      std::lock_guard lock(guard_);
      std::size_t before = WrittenIntoBoth();
      writtenInto_[file] = index + 1;
      roomMade = Released(before);
      if (index + 1 < next_) nextSlot = SlotOf(index + 1);
    }
    if (nextSlot != kNoPart) turns_[nextSlot].notify_one();  // its worker may wait for this file
    written_.notify_one();                                   // for the caller, at the end
    if (roomMade) roomMade_.notify_one();
    return true;
  }

  InputFile& log_;
  std::uint64_t size_;
  std::uint64_t partSize_;
  std::size_t heldBudget_;
  std::size_t partCount_;
  BulletinWriter& bulletins_;
  bool keepCalls_;
  LogScanner first_;  // the scanner as the log's first part starts, its totals cleared

  std::mutex guard_;
  std::condition_variable partDone_;                  // the caller waits on it for a part
  std::condition_variable roomMade_;                  // the workers wait on it for a part to take
  std::condition_variable written_;                   // the caller waits on it, at the end
  std::unique_ptr<std::condition_variable[]> turns_;  // by slot: its part's worker waits to write
  std::vector<ScannedPart> slots_;
  struct CutStart {
    bool Known = false;
    std::optional<std::uint64_t> Start;
  };
  std::vector<CutStart> cuts_;                // by part: its cut's start, once searched
  std::vector<std::size_t> held_;             // by slot: the part scanned into it, or kNoPart
  std::vector<std::size_t> heldBytes_;        // by slot: the bytes its findings hold
  std::vector<std::size_t> slotOf_;           // by part, modulo its size: the slot of a part taken
  std::vector<std::size_t> freeSlots_;        // the slot freed last at the back
  std::size_t heldTotal_ = 0;                 // of the parts scanned and not yet written into both
  std::size_t scanning_ = 0;                  // the parts taken and not yet scanned
  std::size_t firstGuess_;                    // of the bytes a part holds, until one is scanned
  std::size_t mostHeld_ = 0;                  // the most bytes a part has held
  std::size_t next_ = 0;                      // the next part to take
  std::size_t mergedCount_ = 0;               // the parts the caller is done with
  std::array<std::size_t, 2> writtenInto_{};  // by file: the parts written into it
  std::size_t writeEnd_;                      // no part is written from this one on
  std::size_t awaited_ = kNoPart;             // the part the caller waits for
  bool stopping_ = false;
  std::exception_ptr writeError_;
  std::vector<std::unique_ptr<WorkerThread>> threads_;
};

// ---- The parts in log order ----------------------------------------------------------

// A call open before a part goes on into the part's first call: its counts and
// new-user mark are added to those the part found.
void AddCarriedCounts(CallRecord& call, const CallRecord& carried) {
  call.Uploads = WrappingSum(call.Uploads, carried.Uploads);
  call.Downloads = WrappingSum(call.Downloads, carried.Downloads);
  call.Messages = WrappingSum(call.Messages, carried.Messages);
  call.Doors = WrappingSum(call.Doors, carried.Doors);
  if (carried.NewUserMark != ' ') call.NewUserMark = carried.NewUserMark;
}

// What the log's scan on one thread would have done with the part, done to scanner
// and through alsoTo, but for writing the rows, which the part's worker does;
// whether it was the last (it runs to the end of the log, or the text ended in it).
bool TakeScannedPart(LogScanner& scanner, ScannedPart& part, std::uint64_t size, CallWriter* alsoTo,
                     DateProgress& progress, PartScanner& lead) {
  for (const LogDate& date : part.Dates) ShowDate(scanner.LastDate, date, progress);
  const CallRecord carried = scanner.InCall ? scanner.Call : CallRecord{};
  if (part.CarriedRow) {
    AddCarriedCounts(*part.CarriedRow, carried);
    lead.MakeRow(*part.CarriedRow, part.LeadPlain, part.LeadColour);
    if (alsoTo != nullptr) alsoTo->WriteCall(*part.CarriedRow);
  }
  if (alsoTo != nullptr) {
    for (const CallRecord& call : part.Calls) alsoTo->WriteCall(call);
  }
  const NodeTotals totals = scanner.Totals + part.End.Totals;
  const ShownDate last = scanner.LastDate;
  scanner = part.End;
  if (scanner.CountsFromBefore) AddCarriedCounts(scanner.Call, carried);
  scanner.CountsFromBefore = false;
  scanner.Totals = totals;
  scanner.LastDate = last;
  if (part.Error) std::rethrow_exception(part.Error);
  return part.EndOfText || part.To == size;
}

// The bulletins' bytes sent on their way to the disk every few MiB, by the caller
// while the workers write the parts' rows: the commit has little left to place.
class WrittenSender {
 public:
  void Wrote(std::size_t bytes, BulletinWriter& writer) {
    unsent_ += bytes;
    if (unsent_ < kStep) return;
    writer.Plain->SendWritten();
    writer.Colour->SendWritten();
    unsent_ = 0;
  }

 private:
  static constexpr std::size_t kStep = std::size_t{8} << 20;
  std::size_t unsent_ = 0;
};

// A call still open at a cut goes on past the part's date line when that date is
// not the bulletin's: the part, scanned as if no call were open, cannot have
// known that.
bool MustScanAgain(const LogScanner& scanner, std::size_t index, const ScannedPart& part) {
  return index > 0 && scanner.InCall && !part.Error && !part.Dates.empty() &&
         !InPeriod(scanner.Period, part.Dates.front());
}

}  // namespace

bool ScanInParts(LogScanner& scanner, InputFile& log, const PartPlan& plan, BulletinWriter& writer, CallWriter* alsoTo,
                 ScanListener& listener, Threads& threads) {
  PartCrew crew(log, plan, scanner, writer, alsoTo != nullptr);
  if (!crew.Start(threads, plan.Workers)) return false;
  PartScanner here(writer);  // for the parts scanned again and the carried rows
  WrittenSender sending;
  for (std::size_t index = 0; index < crew.PartCount(); ++index) {
    ScannedPart& part = crew.Await(index);
    bool ended = false;
    if (!part.Empty) {
      if (MustScanAgain(scanner, index, part)) here.Scan(log, StartFrom(scanner), alsoTo != nullptr, part);
      ended = TakeScannedPart(scanner, part, plan.LogSize, alsoTo, listener, here);
    }
    std::size_t bytes = part.Plain.Size + part.Colour.Size;
    crew.Merged(index, ended);     // the part may be written, then taken for another, from here on
    sending.Wrote(bytes, writer);  // after, as its worker may wait for the merge
    if (ended) break;
  }
  crew.AwaitWritten();
  return true;
}

}  // namespace korvalt
