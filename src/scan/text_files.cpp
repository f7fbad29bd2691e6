#include "scan/text_files.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "scan/line_stops.h"
#include "scan/substring_set.h"

namespace korvalt {

namespace {
constexpr std::size_t kReadBufferSize = TextReader::kBufferSize;
// The line stops of the buffer are marked in a bitmap, one word for each 64 bytes.
constexpr std::size_t kWordBits = MarkedBuffer::kWordBits;
// The same for writing: a small buffer also keeps a run's memory the same for a
// log of 1 MiB and of 1 GiB (a larger one is touched further the more is written).
constexpr std::size_t kWriteBufferSize = std::size_t{1} << 17;

}  // namespace

// Bytes after the end of the buffer's data that the passes over it may read; kept
// zero.
constexpr std::size_t kReadPast = kWordBits + SubstringSet::kReadPast;
constexpr std::size_t kReadBefore = SubstringSet::kLongestText;

// The buffer holds bytes [Position, End) not yet read; Stops marks their line stops,
// found in one pass at each refill, and End itself, where every search stops;
// Candidates, for a reader with texts, where they may start. A line that crosses a
// refill is gathered in Carry.
struct TextReader::State {
  std::unique_ptr<InputFile> File;
  const SubstringSet* Texts = nullptr;
  // NULs before the bytes: the texts' pass wants one, and a line at the start of
  // the buffer stands after them (see MarkedBuffer).
  std::unique_ptr<char[]> Storage{new char[kReadBefore + kReadBufferSize + kReadPast]()};
  char* Buffer = Storage.get() + kReadBefore;
  std::unique_ptr<std::uint64_t[]> Stops{new std::uint64_t[kReadBufferSize / kWordBits + 2]};
  std::unique_ptr<std::uint64_t[]> Candidates;
  std::size_t Position = 0;
  std::size_t End = 0;
  std::size_t TextEnd = 0;  // the first Ctrl-Z of the buffer, or End
  std::size_t SafeEnd = 0;  // see MarkedBuffer
  // Texts are looked for only in the first LookLength bytes of each line, the cut
  // of VisitLines (which reads to the end of the text).
  std::size_t LookLength = SubstringSet::kWholeLines;
  bool SkipLineFeed = false;  // the last line ended at a CR that closed the buffer
  bool Finished = false;      // end of file or Ctrl-Z met
  std::string Carry;

  State() {
    MarkStops();
  }

  bool Refill() {
    Position = 0;
    End = File->Read(Buffer, kReadBufferSize);
    bool endOfText = MarkStops();
    if (Texts != nullptr) {  // what VisitLines needs
      Texts->MarkCandidates(Buffer, End, Candidates.get(), Stops.get(), LookLength);
      TextEnd = endOfText ? FirstEndOfText() : End;
      SafeEnd = StartOfLastLineBefore(std::min(TextEnd, End));
    }
    return End > 0;
  }

  // Whether a Ctrl-Z stands in the buffer.
  bool MarkStops() {
    std::memset(Buffer + End, 0, kReadPast);
    std::size_t last = End / kWordBits;
    bool endOfText =
        MarkLineStops(Buffer, last + 1, Stops.get(), Texts != nullptr ? Texts->Pass() : FastestVectorPass());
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
  MarkedBuffer Marked() const { return {Buffer, End, SafeEnd, Stops.get(), Candidates.get(), Texts}; }
  std::size_t StopAtOrAfter(std::size_t from) const { return Marked().StopAtOrAfter(from); }
  std::size_t LineStartBefore(std::size_t at, std::size_t floor) const { return Marked().LineStartBefore(at, floor); }

  // Steps over the LF, CR or CR LF at stop; Ctrl-Z ends the text.
  void PassLineEnd(std::size_t stop) {
    if (Buffer[stop] == kEndOfText) {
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
      found = Texts->FindMarked(line, Candidates.get(), start);
      return true;
    }
    if (!ReadLineAcrossRefills(line, maxLength)) return false;
    found = Texts->Find(line);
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
  // Out of line, so that the short path of ReadLine stays small.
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

TextReader::TextReader(std::unique_ptr<InputFile> file, const SubstringSet* texts)
    : state_(std::make_unique<State>()) {
  state_->File = std::move(file);
  state_->Texts = texts;
  if (texts != nullptr) state_->Candidates.reset(new std::uint64_t[kReadBufferSize / kWordBits + 2]());
}

TextReader::~TextReader() = default;

bool TextReader::ReadLine(std::string_view& line, std::size_t maxLength) {
  State& s = *state_;
  return s.ReadLineInBuffer(line, maxLength) || s.ReadLineAcrossRefills(line, maxLength);
}

bool TextReader::MarkedPart(MarkedBuffer& part, std::size_t*& position) {
  State& s = *state_;
  if (s.SkipLineFeed || s.Finished) return false;
  part = s.Marked();
  position = &s.Position;
  return true;
}

void TextReader::LookFor(std::size_t maxLength) { state_->LookLength = maxLength; }

void TextReader::PassLinesWithoutTexts() { state_->PassLinesWithoutTexts(); }

bool TextReader::ReadFoundLine(std::string_view& line, std::size_t maxLength, std::uint32_t& found) {
  return state_->ReadFoundLine(line, maxLength, found);
}

void TextReader::Close() {
  if (state_->File) {
    std::unique_ptr<InputFile> file = std::move(state_->File);
    state_->Finish();
    file->Close();
  }
}

static_assert(TextWriter::kMostRoom <= kWriteBufferSize, "room fits in the buffer");

// Pending holds Used bytes not yet handed to the file.
struct TextWriter::State {
  std::unique_ptr<OutputFile> File;
  std::unique_ptr<char[]> Pending = std::make_unique_for_overwrite<char[]>(kWriteBufferSize);
  std::size_t Used = 0;

  void Flush() {
    if (Used > 0) File->Write(Pending.get(), Used);
    Used = 0;
  }
};

TextWriter::TextWriter(std::unique_ptr<OutputFile> file) : state_(std::make_unique<State>()) {
  state_->File = std::move(file);
}

TextWriter::~TextWriter() = default;

void TextWriter::Write(std::string_view text) {
  State& s = *state_;
  if (s.Used + text.size() > kWriteBufferSize) s.Flush();
  if (text.size() >= kWriteBufferSize) {
    s.File->Write(text.data(), text.size());
  } else {
    text.copy(s.Pending.get() + s.Used, text.size());
    s.Used += text.size();
  }
}

char* TextWriter::Room(std::size_t size) {
  State& s = *state_;
  if (s.Used + size > kWriteBufferSize) s.Flush();
  return s.Pending.get() + s.Used;
}

void TextWriter::Wrote(std::size_t size) { state_->Used += size; }

void TextWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void TextWriter::Close() {
  State& s = *state_;
  if (!s.File) return;
  s.Flush();
  std::unique_ptr<OutputFile> file = std::move(s.File);
  file->Commit();
}

void TextWriter::CloseTogether(FileSystem& files, TextWriter& first, TextWriter& second) {
  first.state_->Flush();
  second.state_->Flush();
  std::unique_ptr<OutputFile> firstFile = std::move(first.state_->File);
  std::unique_ptr<OutputFile> secondFile = std::move(second.state_->File);
  files.CommitTogether(*firstFile, *secondFile);
}

}  // namespace korvalt
