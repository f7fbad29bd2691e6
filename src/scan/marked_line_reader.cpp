#include "scan/marked_line_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "scan/line_stops.h"
#include "scan/substring_set.h"

namespace korvalt {

namespace {
constexpr std::size_t kReadBufferSize = MarkedLineReader::kBufferSize;
// The line stops of the buffer are marked in a bitmap, one word for each 64 bytes.
constexpr std::size_t kWordBits = MarkedBuffer::kWordBits;

}  // namespace

// Bytes after the end of the buffer's data that the passes over it may read; kept
// zero.
constexpr std::size_t kReadPast = kWordBits + SubstringSet::kReadPast;
constexpr std::size_t kReadBefore = SubstringSet::kLongestText;

// The buffer holds bytes [Position, End) not yet read; Stops marks their line stops,
// found in one pass at each refill, and End itself, where every search stops;
// Candidates where the texts may start. A line that crosses a
// refill is gathered in Carry.
struct MarkedLineReader::State {
  std::unique_ptr<InputFile> File;
  const SubstringSet& Texts;
  // NULs before the bytes: the texts' pass wants one, and a line at the start of
  // the buffer stands after them (see MarkedBuffer).
  std::unique_ptr<char[]> Storage{new char[kReadBefore + kReadBufferSize + kReadPast]()};
  char* Buffer = Storage.get() + kReadBefore;
  std::unique_ptr<std::uint64_t[]> Stops{new std::uint64_t[kReadBufferSize / kWordBits + 2]};
  std::unique_ptr<std::uint64_t[]> Candidates{new std::uint64_t[kReadBufferSize / kWordBits + 2]()};
  std::size_t Position = 0;
  std::size_t End = 0;
  std::size_t TextEnd = 0;  // the first Ctrl-Z of the buffer, or End
  std::size_t SafeEnd = 0;  // see MarkedBuffer
  // Texts are marked only in the first MarkCut bytes of each line, the cut of
  // VisitLines (which reads to the end of the text).
  std::size_t MarkCut = SubstringSet::kWholeLines;
  bool SkipLineFeed = false;  // the last line ended at a CR that closed the buffer
  bool Finished = false;      // end of file or Ctrl-Z met
  bool EndOfTextMet = false;  // a Ctrl-Z
  std::string Carry;

  State(std::unique_ptr<InputFile> file, const SubstringSet& texts) : File(std::move(file)), Texts(texts) {
    MarkStops();
  }

  void Reopen(std::unique_ptr<InputFile> file) {
    File = std::move(file);
    Position = End = TextEnd = SafeEnd = 0;
    MarkCut = SubstringSet::kWholeLines;
    SkipLineFeed = Finished = EndOfTextMet = false;
    Carry.clear();
    std::fill_n(Candidates.get(), kReadBufferSize / kWordBits + 2, 0);
    MarkStops();
  }

  bool Refill() {
    Position = 0;
    End = File->Read(Buffer, kReadBufferSize);
    bool endOfText = MarkStops();
    Texts.MarkCandidates(Buffer, End, Candidates.get(), Stops.get(), MarkCut);
    TextEnd = endOfText ? FirstEndOfText() : End;
    SafeEnd = StartOfLastLineBefore(std::min(TextEnd, End));
    return End > 0;
  }

  // Whether a Ctrl-Z stands in the buffer.
  bool MarkStops() {
    std::memset(Buffer + End, 0, kReadPast);
    std::size_t last = End / kWordBits;
    bool endOfText = MarkLineStops(Buffer, last + 1, Stops.get(), Texts.Pass());
    std::uint64_t endBit = std::uint64_t{1} << (End % kWordBits);
    Stops[last] = (Stops[last] & (endBit - 1)) | endBit;
    return endOfText;
  }

  std::size_t FirstEndOfText() const {
    const void* endOfText = std::memchr(Buffer, kEndOfText, End);
    return endOfText == nullptr ? End : static_cast<std::size_t>(static_cast<const char*>(endOfText) - Buffer);
  }

  // The start of the line that ends at the last line stop before at; 0 when none.
  std::size_t StartOfLastLineBefore(std::size_t at) const {
    std::size_t afterLastStop = LineStartBefore(at, 0);
    return afterLastStop == 0 ? 0 : LineStartBefore(afterLastStop - 1, 0);
  }

  // The first line stop at or after Position, or End.
  std::size_t NextStop() const { return StopAtOrAfter(Position); }

  // The buffer's facts, as MarkedBuffer gives the steps over them.
  MarkedBuffer Marked() const { return {Buffer, End, SafeEnd, Stops.get(), Candidates.get(), &Texts}; }
  std::size_t StopAtOrAfter(std::size_t from) const { return Marked().StopAtOrAfter(from); }
  std::size_t LineStartBefore(std::size_t at, std::size_t floor) const { return Marked().LineStartBefore(at, floor); }

  // Steps over the LF, CR or CR LF at stop; Ctrl-Z ends the text.
  void PassLineEnd(std::size_t stop) {
    if (Buffer[stop] == kEndOfText) {
      EndOfTextMet = true;
      Finish();
    } else {
      Position = Marked().PastLineEnd(stop, SkipLineFeed);
    }
  }

  void KeepInCarry(std::string_view part, std::size_t maxLength) {
    if (Carry.size() < maxLength) Carry.append(part.substr(0, maxLength - Carry.size()));
  }

  // A line that ended at a CR closing the buffer: the LF of its CR LF may open the
  // next one, and is passed over then.
  void SettleSplitLineEnd() {
    if (!SkipLineFeed || Finished) return;
    SkipLineFeed = false;
    if (!Refill()) {
      Finish();
    } else if (Buffer[0] == '\n') {
      Position = 1;
    }
  }

  // Ends the text: no byte of the buffer is read again.
  void Finish() {
    Finished = true;
    Position = End;
  }

  // The common case: the whole line lies in the buffer.
  bool ReadLineInBuffer(std::string_view& line, std::size_t maxLength) {
    std::size_t stop = NextStop();  // End while a split CR LF waits (Position is End then)
    if (stop == End || Buffer[stop] == kEndOfText) return false;
    line = std::string_view(Buffer + Position, stop - Position).substr(0, maxLength);
    PassLineEnd(stop);
    return true;
  }

  // The next line and what the texts find in it.
  bool ReadFoundLine(std::string_view& line, std::size_t maxLength, std::uint32_t& found) {
    std::size_t start = Position;
    if (ReadLineInBuffer(line, maxLength)) {
      found = Texts.FindMarked(line, Candidates.get(), start);
      return true;
    }
    if (!ReadLineAcrossRefills(line, maxLength)) return false;
    found = Texts.Find(line);
    return true;
  }

  // Moves to the next line of the buffer in which a text may stand, passing over
  // those before it: to the start of the line that holds the next candidate, or
  // the first Ctrl-Z, or else the end of the buffer (so the line that crosses it
  // is read in full).
  void PassLinesWithoutTexts() {
    if (SkipLineFeed || Finished) return;
    std::size_t target = std::min(MarkedPositions(Candidates.get(), End, Position).Current(), TextEnd);
    std::size_t start = LineStartBefore(target, Position);
    if (start == Position) return;
    Position = start;
    if (Position == End && Buffer[Position - 1] == '\r') SkipLineFeed = true;  // its LF may come next
  }

  // Any line: one that crosses refills, ends at Ctrl-Z or at the end of the file.
  // Out of line, so that the short path of ReadFoundLine stays small.
  [[gnu::noinline]] bool ReadLineAcrossRefills(std::string_view& line, std::size_t maxLength) {
    bool started = false;  // some byte of this line was read
    bool carried = false;  // the line began in an earlier buffer
    Carry.clear();
    SettleSplitLineEnd();
    while (!Finished) {
      if (Position == End && !Refill()) {
        Finish();
        break;
      }
      std::size_t stop = NextStop();
      std::string_view part(Buffer + Position, stop - Position);
      if (part.size() > 0) started = true;
      if (stop == End) {
        KeepInCarry(part, maxLength);
        carried = true;
        Position = stop;
        continue;
      }
      PassLineEnd(stop);
      if (Finished && !started) break;
      if (carried) {
        KeepInCarry(part, maxLength);
        line = Carry;
      } else {
        line = part.substr(0, maxLength);
      }
      return true;
    }
    if (!started) return false;
    line = Carry;
    return true;
  }
};

MarkedLineReader::MarkedLineReader(std::unique_ptr<InputFile> file, const SubstringSet& texts)
    : state_(std::make_unique<State>(std::move(file), texts)) {}

MarkedLineReader::~MarkedLineReader() = default;

bool MarkedLineReader::MarkedPart(MarkedBuffer& part, std::size_t*& position) {
  State& s = *state_;
  if (s.SkipLineFeed || s.Finished) return false;
  part = s.Marked();
  position = &s.Position;
  return true;
}

void MarkedLineReader::SetMarkCut(std::size_t maxLength) { state_->MarkCut = maxLength; }

void MarkedLineReader::PassLinesWithoutTexts() { state_->PassLinesWithoutTexts(); }

bool MarkedLineReader::ReadFoundLine(std::string_view& line, std::size_t maxLength, std::uint32_t& found) {
  return state_->ReadFoundLine(line, maxLength, found);
}

void MarkedLineReader::Reopen(std::unique_ptr<InputFile> file) { state_->Reopen(std::move(file)); }

bool MarkedLineReader::EndOfTextMet() const { return state_->EndOfTextMet; }

void MarkedLineReader::Close() {
  if (state_->File) {
    std::unique_ptr<InputFile> file = std::move(state_->File);
    state_->Finish();
    file->Close();
  }
}

}  // namespace korvalt
