#include "bulletins/bulletin_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "text/strings.h"

namespace korvalt {

namespace {

constexpr char kEsc = 27;
constexpr std::uint8_t kTotalsRuleWidth = 78;  // the plain file's only; the colour file keeps 79

std::string_view Escape(const BulletinWriter& writer, SlotIndex slot) {
  ColourSlot colour = (*writer.Colours)[slot];
  if (colour < 1 || colour > 15) return {};
  return (*writer.Ansi)[static_cast<std::size_t>(colour)].View();
}

void WriteBoth(BulletinWriter& writer, std::string_view plain, std::string_view colour) {
  writer.Plain->WriteLine(plain);
  writer.Colour->WriteLine(colour);
}

// The same text in both files, the colour file's behind the slot's escape.
void WriteInColour(BulletinWriter& writer, SlotIndex slot, std::string_view text) {
  writer.Line.assign(Escape(writer, slot));
  writer.Line.append(text);
  WriteBoth(writer, text, writer.Line);
}

void WriteRule(BulletinWriter& writer, std::uint8_t plainWidth, char plainChar, char colourChar) {
  writer.Line.assign(Escape(writer, Border));
  writer.Line.append(RepeatChar(kRuleWidth, colourChar));
  WriteBoth(writer, RepeatChar(plainWidth, plainChar), writer.Line);
}

std::string Count(std::int32_t value, std::uint8_t width) { return AlignRight(NumberToText(value), width, ' '); }

std::string DateText(const ReportDate& date) {
  return NumberToText(date.Day) + "-" + NumberToText(date.Month) + "-" + NumberToText(date.Year);
}

// The title's ending after the BBS name, as the plain file has it (plainFile) or
// the colour file.
std::string TitleEnding(RunMode mode, const ReportDate& date, bool plainFile) {
  switch (mode) {
    case RunMode::Today:
      return " - so far today";
    case RunMode::All:
      return plainFile ? " Complete log" : " - Complete log";
    case RunMode::Yesterday:
    case RunMode::OtherWord:
      break;
  }
  return " at " + DateText(date);
}

void WriteTitle(BulletinWriter& writer, RunMode mode, std::string_view bbsName, const ReportDate& date) {
  std::string_view header = Escape(writer, Header);
  std::string colour = std::string(header) + std::string(kTitleStart) + std::string(bbsName) + std::string(header) +
                       TitleEnding(mode, date, false);
  WriteBoth(writer, TitleLine(mode, bbsName, date), colour);
}

// A caller row is built by moves of a fixed, whole size (4, 8, 16 or 32 bytes)
// and no test per character, in both files' room: each move starts where the
// line's finished part ends and may leave rubbish past its own part, which the
// next move, starting there, covers; the last one's lands past the line's end.
constexpr std::size_t WholeMove(std::size_t width) { return std::bit_ceil(std::max<std::size_t>(width, 4)); }

// Where a column of the plain line starts and how wide it is.
struct Column {
  std::size_t At;
  std::size_t Width;
};
constexpr Column ColumnOf(std::size_t index) { return {ColumnStart(index), kColumns[index].Width}; }
constexpr Column kLastColumn = ColumnOf(ColumnCount - 1);
constexpr Column kLineEndColumn{kRowLength, kLineEnd.size()};
static_assert(kLineEndColumn.At + kLineEndColumn.Width == RowLayout::kPlainLength, "the row and the line end");
// The plain line's room: a column's moves pass its end by at most a whole move.
constexpr std::size_t kPlainRoom = kLastColumn.At + kLastColumn.Width + WholeMove(kLastColumn.Width);

// The colour line's pieces: a span of the plain line and the slot whose escape
// goes in front of it. A column without an escape of its own rides with the piece
// before (the log-off time with the log-on time); the line end rides with the last.
struct ColourPiece {
  Column Plain;
  SlotIndex Slot;
};
constexpr Column Spanning(Column first, Column last) { return {first.At, last.At + last.Width - first.At}; }
constexpr std::array<ColourPiece, RowLayout::kPieces> kColourPieces = [] {
  std::array<ColourPiece, RowLayout::kPieces> pieces{};
  std::size_t p = 0;
  for (std::size_t c = 0; c < ColumnCount; ++c) {
    if (kColumns[c].OwnEscape) {
      pieces[p++] = {ColumnOf(c), kColumns[c].Slot};
    } else {
      pieces[p - 1].Plain = Spanning(pieces[p - 1].Plain, ColumnOf(c));
    }
  }
  pieces[p - 1].Plain = Spanning(pieces[p - 1].Plain, kLineEndColumn);
  return pieces;
}();
static_assert(kColourPieces.back().Plain.At + WholeMove(kColourPieces.back().Plain.Width) <= kPlainRoom,
              "a piece's move reads within the plain room");
// The colour line's room: no move passes the line's end by more than an escape's move.
constexpr std::size_t kColourRoom = RowLayout::kLongestColour + RowImage::kEscapeMove;
static_assert(kColourRoom <= TextWriter::kMostRoom, "a row fits in the room");
static_assert(AnsiColourTable::value_type::kMax <= RowImage::kEscapeMove, "an escape is one move");

constexpr std::size_t kLongestMove = 32;
using Fill = std::array<char, kLongestMove>;
constexpr Fill FillOf(char c) {
  Fill fill{};
  fill.fill(c);
  return fill;
}
template <char C>
constexpr Fill kFillOf = FillOf(C);
constexpr const Fill& kBlanks = kFillOf<' '>;

// How much of text a column of C's width shows: all of it, with no test, where
// no text of its kind is wider than the column.
template <Column C, std::size_t Max>
std::size_t ShownLength(const ShortString<Max>& text) {
  if constexpr (Max <= C.Width) {
    return text.size();
  } else {
    return std::min(text.size(), C.Width);
  }
}

// A text left-aligned in its column, cut to it: a move of the text's store, then
// one of fill from the text's end.
template <Column C, std::size_t Max>
void PutLeft(char* line, const ShortString<Max>& text, const Fill& fill) {
  constexpr std::size_t kMove = WholeMove(C.Width);
  static_assert(kMove <= kLongestMove && kMove <= Max);
  char* at = line + C.At;
  std::memcpy(at, text.Store().data(), kMove);
  std::memcpy(at + ShownLength<C>(text), fill.data(), kMove);
}

// A text right-aligned in its column, cut to it: a move of blanks, then one of
// the text's store from where its kept part must start.
template <Column C, std::size_t Max>
void PutRight(char* line, const ShortString<Max>& text) {
  constexpr std::size_t kMove = WholeMove(C.Width);
  static_assert(kMove <= kLongestMove);
  char* at = line + C.At;
  std::memcpy(at, kBlanks.data(), kMove);
  std::memcpy(at + C.Width - ShownLength<C>(text), text.Store().data(), std::min(kMove, Max));
}

// value's decimal text right-aligned in text (blanks in front, a minus for a
// negative value); its length. text is long enough for any 16-bit value.
template <std::size_t Size>
constexpr std::size_t PutDecimal(std::array<char, Size>& text, std::int16_t value) {
  static_assert(Size >= 6, "-32768");
  text.fill(' ');
  std::size_t start = Size;
  auto magnitude = static_cast<unsigned>(value < 0 ? -value : value);
  do {
    text[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) text[--start] = '-';
  return Size - start;
}

// Any count's text right-aligned in width, or its first width characters when longer.
using CountText = std::array<char, 8>;
constexpr CountText CountInColumn(std::int16_t value, std::size_t width) {
  CountText text;
  std::size_t length = PutDecimal(text, value);
  CountText column;
  column.fill(' ');
  std::copy_n(text.end() - std::max(length, width), width, column.begin());
  return column;
}

// The column texts of the counts 0 to 999, each one whole move: every count a
// caller's session gives, and none of them cut.
constexpr std::int16_t kTabledCounts = 1000;
template <std::size_t Width>
constexpr std::array<CountText, kTabledCounts> kCountTexts = [] {
  std::array<CountText, kTabledCounts> texts{};
  for (std::int16_t value = 0; value < kTabledCounts; ++value)
    texts[static_cast<std::size_t>(value)] = CountInColumn(value, Width);
  return texts;
}();

void PutUntabledCount(char* at, std::size_t width, std::int16_t value) {
  std::memcpy(at, CountInColumn(value, width).data(), width);
}

// A text in column index as the column table aligns it.
template <std::size_t Index, std::size_t Max>
void PutColumnText(char* line, const ShortString<Max>& text) {
  constexpr BulletinColumn column = kColumns[Index];
  if constexpr (column.Align == Alignment::Left) {
    PutLeft<ColumnOf(Index)>(line, text, kFillOf<column.Fill>);
  } else {
    PutRight<ColumnOf(Index)>(line, text);
  }
}

template <std::size_t Index>
void PutCount(char* line, std::int16_t value) {
  constexpr Column C = ColumnOf(Index);
  static_assert(kColumns[Index].Align == Alignment::Right, "counts are right-aligned");
  constexpr std::size_t kMove = WholeMove(C.Width);
  static_assert(kMove <= CountText{}.size());
  char* at = line + C.At;
  if (value < 0 || value >= kTabledCounts) [[unlikely]] {
    PutUntabledCount(at, C.Width, value);
    return;
  }
  std::memcpy(at, kCountTexts<C.Width>[static_cast<std::size_t>(value)].data(), kMove);
}

void PutPlainRow(char* line, const CallRecord& call) {
  PutColumnText<NameColumn>(line, call.UserName);
  line[ColumnStart(MarkColumn)] = call.NewUserMark;
  PutColumnText<FromColumn>(line, call.UserFrom);
  PutColumnText<BpsColumn>(line, call.Speed);
  PutColumnText<OnColumn>(line, call.TimeOn);
  PutColumnText<OffColumn>(line, call.TimeOff);
  PutCount<UploadsColumn>(line, call.Uploads);
  PutCount<DownloadsColumn>(line, call.Downloads);
  PutCount<MessagesColumn>(line, call.Messages);
  PutCount<DoorsColumn>(line, call.Doors);
  PutColumnText<LogOffColumn>(line, call.LogoffCode);
  std::memcpy(line + kLineEndColumn.At, kLineEnd.data(), kLineEnd.size());
}

void MakeRowImage(const BulletinWriter& writer, bool newUser, RowImage& image) {
  std::size_t at = 0;
  for (std::size_t p = 0; p < kColourPieces.size(); ++p) {
    const ColourPiece& piece = kColourPieces[p];
    std::string_view escape = piece.Slot != NewUser || newUser ? Escape(writer, piece.Slot) : std::string_view();
    escape.copy(image.Escapes[p].data(), escape.size());
    image.EscapeAt[p] = static_cast<std::uint8_t>(at);
    at += escape.size();
    image.TextAt[p] = static_cast<std::uint8_t>(at);
    at += piece.Plain.Width;
  }
  image.Length = static_cast<std::uint8_t>(at);
}

// Piece P of the colour line: its escape, then its text from the plain line.
template <std::size_t P>
void PutPiece(char* colour, const char* plain, const RowImage& image) {
  constexpr Column span = kColourPieces[P].Plain;
  std::memcpy(colour + image.EscapeAt[P], image.Escapes[P].data(), RowImage::kEscapeMove);
  std::memcpy(colour + image.TextAt[P], plain + span.At, WholeMove(span.Width));
}

template <std::size_t... P>
void PutColourRow(char* colour, const char* plain, const RowImage& image, std::index_sequence<P...>) {
  (PutPiece<P>(colour, plain, image), ...);
}

}  // namespace

void BuildAnsiColourTable(AnsiColourTable& table) {
  constexpr std::array<std::string_view, 16> kSequences = {
      "",          "[1;34;40m", "[1;32;40m", "[1;36;40m", "[1;31;40m", "[1;35;40m", "[1;33;40m", "[1;37;40m",
      "[1;30;40m", "[1;29;40m", "[1;36;40m", "[1;30;40m", "[1;40;40m", "[1;41;40m", "[1;42;40m", "[1;43;40m"};
  table[0].Assign("");
  for (std::size_t colour = 1; colour < kSequences.size(); ++colour) {
    table[colour].Assign(std::string_view(&kEsc, 1));
    table[colour].Append(kSequences[colour]);
  }
}

void WriteHead(BulletinWriter& writer, RunMode mode, std::string_view bbsName, const ReportDate& date) {
  WriteTitle(writer, mode, bbsName, date);
  WriteRule(writer, kRuleWidth, '-', kSingleLine);
  writer.Line.assign(Escape(writer, Header));
  writer.Line.append(HeadingLine(false));
  WriteBoth(writer, HeadingLine(true), writer.Line);
  WriteRule(writer, kRuleWidth, '=', kDoubleLine);
}

// Both lines built in place in the two files' text.
void WriteCallerRow(BulletinWriter& writer, const CallRecord& call) {
  RowLayout& layout = writer.Rows;
  if (!layout.Made) {
    MakeRowImage(writer, false, layout.Images[0]);
    MakeRowImage(writer, true, layout.Images[1]);
    layout.Made = true;
  }
  const RowImage& image = layout.Images[call.NewUserMark == '*' ? 1 : 0];
  char* plain = writer.Plain->Room(kPlainRoom);
  PutPlainRow(plain, call);
  PutColourRow(writer.Colour->Room(kColourRoom), plain, image, std::make_index_sequence<RowLayout::kPieces>());
  writer.Plain->Wrote(RowLayout::kPlainLength);
  writer.Colour->Wrote(image.Length);
}

std::string TitleLine(RunMode mode, std::string_view bbsName, const ReportDate& date) {
  return std::string(kTitleStart) + std::string(bbsName) + TitleEnding(mode, date, true);
}

std::array<std::string, kTotalsLines> TotalsLines(std::uint16_t nodeNumber, const NodeTotals& totals) {
  return {
      "Stats for Node : " + NumberToText(nodeNumber),
      "Logins    : " + Count(totals.Logins, 3) + "  TomCat UL - OK : " + Count(totals.TomcatUploadOk, 3) +
          "  Sysop paged    : " + Count(totals.SysopPages, 3),
      "Uploads   : " + Count(totals.Uploads, 3) + "  TomCat UL - BAD: " + Count(totals.TomcatUploadBad, 3) +
          "  DOORS entered  : " + Count(totals.Doors, 3),
      "Downloads : " + Count(totals.Downloads, 3) + "  TomCat DL - OK : " + Count(totals.TomcatDownloadOk, 3),
      "Messages  : " + Count(totals.Messages, 3) + "  TomCat DL - BAD: " + Count(totals.TomcatDownloadBad, 3),
  };
}

std::string_view NoCallsLine(RunMode mode) {
  switch (mode) {
    case RunMode::Yesterday:
      return "No calls found yesterday to this node";
    case RunMode::Today:
      return "No calls so far today to this node";
    case RunMode::All:
      return "No calls at all to this node";
    case RunMode::OtherWord:
      break;
  }
  return {};
}

void WriteTotals(BulletinWriter& writer, std::uint16_t nodeNumber, const NodeTotals& totals) {
  WriteRule(writer, kTotalsRuleWidth, '-', kSingleLine);
  const std::array<std::string, kTotalsLines> lines = TotalsLines(nodeNumber, totals);
  WriteInColour(writer, Footer, lines[0]);
  for (std::size_t line = 1; line < lines.size(); ++line) WriteBoth(writer, lines[line], lines[line]);
}

void WriteNoCalls(BulletinWriter& writer, RunMode mode) {
  std::string_view line = NoCallsLine(mode);
  if (!line.empty()) WriteInColour(writer, Footer, line);
}

}  // namespace korvalt
