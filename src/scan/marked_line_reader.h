// A text file read line by line for the lines that may hold one of a set of texts:
// a buffer at a time, one vector pass marks the line ends and one the places where
// a text may start, and the lines without a mark are passed over. It reads lines
// as scan/line_reader.h does, which is the plain form of it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "host/files.h"
#include "scan/substring_set.h"

namespace korvalt {

// What MarkedLineReader::VisitLines hands lines to. A visitor of a final class is called
// straight, its Visit inlined into the reader's loop.
class LineVisitor {
 public:
  virtual ~LineVisitor() = default;
  // A line and what the texts' Find gives for it; true when the line after it must
  // be handed over too, whatever it holds.
  virtual bool Visit(std::string_view line, std::uint32_t found) = 0;
};

// A reader's buffer as its loop over lines reads it: the bytes, and bitmaps (one
// word for each 64 bytes) of their line stops (LF, CR, Ctrl-Z, and End itself)
// and of the positions where one of the texts may start.
struct MarkedBuffer {
  static constexpr std::size_t kWordBits = 64;
  const char* Bytes = nullptr;
  std::size_t End = 0;
  // A line that starts before SafeEnd ends at an LF, CR or CR LF that lies wholly
  // in the buffer before its first Ctrl-Z, and not last: the loop over such lines
  // needs no test of the buffer's end. Each stands after a line stop or, at the
  // start, after SubstringSet::kLongestText NULs.
  std::size_t SafeEnd = 0;
  const std::uint64_t* Stops = nullptr;
  const std::uint64_t* Candidates = nullptr;
  const SubstringSet* Texts = nullptr;

  // The first line stop at or after from, or End. Most lines are shorter than a
  // word: the 64 bits from from on are taken from its word and the next at once.
  std::size_t StopAtOrAfter(std::size_t from) const {
    std::size_t word = from / kWordBits;
    std::size_t shift = from % kWordBits;
    std::uint64_t bits = (Stops[word] >> shift) | ((Stops[word + 1] << 1) << (kWordBits - 1 - shift));
    if (bits != 0) return from + static_cast<std::size_t>(std::countr_zero(bits));
    return StopFrom(from + kWordBits);  // End itself is further on
  }
  std::size_t StopFrom(std::size_t from) const {
    std::size_t word = from / kWordBits;
    std::uint64_t bits = Stops[word] & (~std::uint64_t{0} << (from % kWordBits));
    while (bits == 0) bits = Stops[++word];
    return word * kWordBits + static_cast<std::size_t>(std::countr_zero(bits));
  }
  // Just after the last line stop before at, not before floor.
  std::size_t LineStartBefore(std::size_t at, std::size_t floor) const {
    if (at <= floor) return floor;
    std::size_t word = (at - 1) / kWordBits;
    std::size_t first = floor / kWordBits;
    std::uint64_t bits = Stops[word] & (~std::uint64_t{0} >> (kWordBits - 1 - (at - 1) % kWordBits));
    while (bits == 0 && word > first) bits = Stops[--word];
    if (bits == 0) return floor;
    std::size_t stop = word * kWordBits + kWordBits - 1 - static_cast<std::size_t>(std::countl_zero(bits));
    return stop < floor ? floor : stop + 1;
  }
  // Where the line after the LF, CR or CR LF at stop starts; a CR that closes the
  // buffer sets splitLineEnd, its LF being passed over at the next refill.
  std::size_t PastLineEnd(std::size_t stop, bool& splitLineEnd) const {
    std::size_t next = stop + 1;
    if (Bytes[stop] == '\r') {
      if (next == End) {
        splitLineEnd = true;
      } else if (Bytes[next] == '\n') {
        ++next;
      }
    }
    return next;
  }
};

// The marked positions of a buffer in turn, a word of marks at a time.
class MarkedPositions {
 public:
  static constexpr std::size_t kWordBits = MarkedBuffer::kWordBits;
  // At the first at or after from.
  MarkedPositions(const std::uint64_t* bits, std::size_t end, std::size_t from)
      : bits_(bits), last_(end / kWordBits), end_(end) {
    Seek(from);
  }
  // The current one, or the end of the buffer when none is left.
  std::size_t Current() const {
    return rest_ == 0 ? end_ : word_ * kWordBits + static_cast<std::size_t>(std::countr_zero(rest_));
  }
  // The first at or after from, or the end of the buffer.
  std::size_t From(std::size_t from) {
    std::size_t current = Current();
    return current >= from ? current : Seek(from);
  }
  // The one after the current one.
  std::size_t Next() {
    rest_ &= rest_ - 1;
    return Settled();
  }

 private:
  std::size_t Seek(std::size_t from) {
    word_ = from / kWordBits;
    rest_ = bits_[word_] & (~std::uint64_t{0} << (from % kWordBits));
    return Settled();
  }
  std::size_t Settled() {
    while (rest_ == 0 && word_ < last_) rest_ = bits_[++word_];
    return Current();
  }

  const std::uint64_t* bits_;
  std::size_t last_;  // no mark lies past this word (MarkCandidates clears them)
  std::size_t end_;
  std::size_t word_ = 0;
  std::uint64_t rest_ = 0;  // the marks of word_ not yet passed
};

// The common case of MarkedLineReader::VisitLines, in one loop: hands visitor the lines
// of buffer from position (a line's start) on that start before its SafeEnd, and
// moves position past them. A line the visitor asked for is handed over whatever
// it holds; otherwise the loop goes from one marked position to the next, and only
// a line that holds a marked position is looked at (and handed over when a text is
// found in it), so the lines between cost nothing. wanted as in VisitLines.
template <typename Visitor>
bool VisitMarkedLines(const MarkedBuffer& buffer, std::size_t& position, std::size_t maxLength, Visitor& visitor,
                      bool wanted) {
  const SubstringSet& texts = *buffer.Texts;
  std::size_t at = position;
  MarkedPositions marked(buffer.Candidates, buffer.End, at);
  std::size_t candidate = marked.Current();
  bool splitLineEnd = false;  // never, as no line here ends last in the buffer
  for (;;) {
    std::size_t start = at;
    if (!wanted) {
      if (candidate >= buffer.SafeEnd) break;
      start = buffer.LineStartBefore(candidate, at);
    } else if (at >= buffer.SafeEnd) {
      break;
    }
    std::size_t stop = buffer.StopAtOrAfter(start);
    std::size_t cut = std::min(stop, start + maxLength);
    std::uint32_t found = 0;
    bool whole = cut == stop;  // then the line's bounds are its own (a stop or NUL before, a stop after)
    for (; candidate < cut; candidate = marked.Next()) {
      found |= whole ? texts.FindAtInBoundedLine(buffer.Bytes, candidate)
                     : texts.FindAt(buffer.Bytes, candidate, start, cut);
    }
    at = buffer.PastLineEnd(stop, splitLineEnd);
    if (candidate < at) candidate = marked.From(at);
    if (found != 0 || wanted) wanted = visitor.Visit(std::string_view(buffer.Bytes + start, cut - start), found);
  }
  position = at;
  return wanted;
}

// Reads a text file line by line with a large buffer, never the whole file, and
// finds which of the texts each line holds, in one pass over each buffer. Lines end
// as LineReader's do.
class MarkedLineReader {
 public:
  // What the reader asks of the file at a time: 128 KiB stays in the processor's
  // cache between the copy out of the kernel and the passes over it, and takes half
  // as many reads as 64 KiB.
  static constexpr std::size_t kBufferSize = std::size_t{1} << 17;

  // file may be null: then nothing is read until Reopen.
  MarkedLineReader(std::unique_ptr<InputFile> file, const SubstringSet& texts);
  ~MarkedLineReader();
  MarkedLineReader(const MarkedLineReader&) = delete;
  MarkedLineReader& operator=(const MarkedLineReader&) = delete;

  // Hands the lines from the next to the end of the text to visitor, each cut to
  // its first maxLength bytes, but may pass over the lines in which none of the
  // texts stands (most of a log's lines, in a few instructions), unless the
  // visitor asked for the line. The first line is always handed over.
  template <typename Visitor>
  void VisitLines(std::size_t maxLength, Visitor& visitor);
  // Reads file from its start, as a new reader would, in the buffers of this one.
  void Reopen(std::unique_ptr<InputFile> file);
  // Whether a Ctrl-Z ended the text (rather than the file's end).
  bool EndOfTextMet() const;
  void Close();

 private:
  // The steps of VisitLines. The part of the buffer that VisitMarkedLines may take,
  // from the reader's position, which it moves; false when there is none.
  bool MarkedPart(MarkedBuffer& part, std::size_t*& position);
  // The texts are marked only in each line's first maxLength bytes, from the next
  // buffer on (the one held, if any, has marks for whole lines).
  void SetMarkCut(std::size_t maxLength);
  void PassLinesWithoutTexts();
  bool ReadFoundLine(std::string_view& line, std::size_t maxLength, std::uint32_t& found);

  struct State;
  std::unique_ptr<State> state_;
};

template <typename Visitor>
void MarkedLineReader::VisitLines(std::size_t maxLength, Visitor& visitor) {
  std::string_view line;
  std::uint32_t found = 0;
  MarkedBuffer part;
  std::size_t* position = nullptr;
  SetMarkCut(maxLength);
  for (bool wanted = true;;) {
    if (MarkedPart(part, position)) wanted = VisitMarkedLines(part, *position, maxLength, visitor, wanted);
    if (!wanted) PassLinesWithoutTexts();
    if (!ReadFoundLine(line, maxLength, found)) return;
    wanted = visitor.Visit(line, found);
  }
}

}  // namespace korvalt
