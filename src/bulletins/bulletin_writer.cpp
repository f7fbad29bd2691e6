#include "bulletins/bulletin_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text/strings.h"

namespace korvalt {

namespace {

constexpr char kEsc = 27;
constexpr char kSingleLine = static_cast<char>(196);
constexpr char kDoubleLine = static_cast<char>(205);
constexpr std::uint8_t kHeadRuleWidth = 79;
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
  writer.Line.append(RepeatChar(kHeadRuleWidth, colourChar));
  WriteBoth(writer, RepeatChar(plainWidth, plainChar), writer.Line);
}

std::string Count(std::int32_t value, std::uint8_t width) { return AlignRight(NumberToText(value), width, ' '); }

std::string DateText(const ReportDate& date) {
  return NumberToText(date.Day) + "-" + NumberToText(date.Month) + "-" + NumberToText(date.Year);
}

void WriteTitle(BulletinWriter& writer, RunMode mode, std::string_view bbsName, const ReportDate& date) {
  std::string plainEnding;
  std::string colourEnding;
  switch (mode) {
    case RunMode::Today:
      plainEnding = colourEnding = " - so far today";
      break;
    case RunMode::All:
      plainEnding = " Complete log";
      colourEnding = " - Complete log";
      break;
    case RunMode::Yesterday:
    case RunMode::OtherWord:
      plainEnding = colourEnding = " at " + DateText(date);
      break;
  }
  std::string_view header = Escape(writer, Header);
  std::string plain = std::string(kTitleStart) + std::string(bbsName) + plainEnding;
  std::string colour =
      std::string(header) + std::string(kTitleStart) + std::string(bbsName) + std::string(header) + colourEnding;
  WriteBoth(writer, plain, colour);
}

// A caller row's plain line is built column by column, left to right, each column
// by a few moves of a fixed size and no test per character: a move may pass the
// column's end, by at most its width, and the columns after it cover that. Its
// colour line is a copy of the layout's image with the plain columns copied in.

// Where a column of the plain line starts and how wide it is.
struct Column {
  std::size_t At;
  std::size_t Width;
};
constexpr Column After(Column before, std::size_t width) { return {before.At + before.Width, width}; }
constexpr Column kNameColumn{0, 20};
constexpr Column kMarkColumn = After(kNameColumn, 1);
constexpr Column kPlaceColumn = After(kMarkColumn, 15);
constexpr Column kSpeedColumn = After(kPlaceColumn, 5);
constexpr Column kTimeOnColumn = After(kSpeedColumn, 6);
constexpr Column kTimeOffColumn = After(kTimeOnColumn, 6);
constexpr Column kUploadsColumn = After(kTimeOffColumn, 3);
constexpr Column kDownloadsColumn = After(kUploadsColumn, 3);
constexpr Column kMessagesColumn = After(kDownloadsColumn, 5);
constexpr Column kDoorsColumn = After(kMessagesColumn, 5);
constexpr Column kCodeColumn = After(kDoorsColumn, 5);
constexpr std::size_t kRowText = kCodeColumn.At + kCodeColumn.Width;
static_assert(kRowText + 2 == RowLayout::kPlainLength, "74 characters and the line end");
// The plain line's room: the code column's moves may pass its end by its width.
constexpr std::size_t kPlainRoom = kRowText + kCodeColumn.Width;
static_assert(kPlainRoom >= RowLayout::kPlainLength, "the line end fits the room");
constexpr std::string_view kLineEnd = "\r\n";

// The colour line's pieces: a span of the plain line and the slot whose escape
// goes in front of it. The log-off time has no escape: it rides with the log-on time.
struct ColourPiece {
  Column Plain;
  SlotIndex Slot;
};
constexpr std::array<ColourPiece, RowLayout::kPieces> kColourPieces = {{
    {kNameColumn, Usernames},
    {kMarkColumn, NewUser},  // its escape only for a new user
    {kPlaceColumn, UserFrom},
    {kSpeedColumn, Bps},
    {{kTimeOnColumn.At, kTimeOnColumn.Width + kTimeOffColumn.Width}, Logtime},
    {kUploadsColumn, Uploads},
    {kDownloadsColumn, Downloads},
    {kMessagesColumn, Messages},
    {kDoorsColumn, Doors},
    {kCodeColumn, Logoff},
}};

constexpr std::size_t kLongestMove = 20;
constexpr std::array<char, kLongestMove> kDots = [] {
  std::array<char, kLongestMove> dots{};
  dots.fill('.');
  return dots;
}();
constexpr std::array<char, kLongestMove> kBlanks = [] {
  std::array<char, kLongestMove> blanks{};
  blanks.fill(' ');
  return blanks;
}();

// A text left-aligned in its column, cut to it: the column's width of the text's
// store, then the column's width of fill from the text's end.
template <Column C, std::size_t Max>
void PutLeft(char* line, const ShortString<Max>& text, const std::array<char, kLongestMove>& fill) {
  static_assert(C.Width <= kLongestMove && C.Width <= Max);
  char* at = line + C.At;
  std::memcpy(at, text.Store().data(), C.Width);
  std::memcpy(at + std::min(text.size(), C.Width), fill.data(), C.Width);
}

// A text right-aligned in its column, cut to it: the column's blanks, then the
// text's store from where its kept part must start.
template <Column C, std::size_t Max>
void PutRight(char* line, const ShortString<Max>& text) {
  constexpr std::size_t kMoved = std::min(C.Width, Max);
  static_assert(C.Width <= kLongestMove);
  char* at = line + C.At;
  std::memcpy(at, kBlanks.data(), C.Width);
  std::memcpy(at + C.Width - std::min(text.size(), C.Width), text.Store().data(), kMoved);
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

// The texts of the counts 0 to 999, right-aligned in the widest count column:
// every count a caller's session gives, and all that fit the narrowest column.
constexpr std::size_t kWidestCount = 5;
constexpr std::int16_t kTabledCounts = 1000;
using CountText = std::array<char, kWidestCount + 1>;  // room for any count's text; its last kWidestCount taken
constexpr std::array<CountText, kTabledCounts> kCountTexts = [] {
  std::array<CountText, kTabledCounts> texts{};
  for (std::int16_t value = 0; value < kTabledCounts; ++value)
    PutDecimal(texts[static_cast<std::size_t>(value)], value);
  return texts;
}();

// Any other count: its text right-aligned in width, or its first width characters.
void PutUntabledCount(char* at, std::size_t width, std::int16_t value) {
  CountText text;
  std::size_t length = PutDecimal(text, value);
  std::memcpy(at, text.data() + text.size() - std::max(length, width), width);
}

template <Column C>
void PutCount(char* line, std::int16_t value) {
  static_assert(C.Width <= kWidestCount);
  char* at = line + C.At;
  if (value < 0 || value >= kTabledCounts) [[unlikely]] {
    PutUntabledCount(at, C.Width, value);
    return;
  }
  std::memcpy(at, kCountTexts[static_cast<std::size_t>(value)].data() + CountText{}.size() - C.Width, C.Width);
}

void PutPlainRow(char* line, const CallRecord& call) {
  PutLeft<kNameColumn>(line, call.UserName, kDots);
  line[kMarkColumn.At] = call.NewUserMark;
  PutLeft<kPlaceColumn>(line, call.UserFrom, kBlanks);
  PutRight<kSpeedColumn>(line, call.Speed);
  PutRight<kTimeOnColumn>(line, call.TimeOn);
  PutRight<kTimeOffColumn>(line, call.TimeOff);
  PutCount<kUploadsColumn>(line, call.Uploads);
  PutCount<kDownloadsColumn>(line, call.Downloads);
  PutCount<kMessagesColumn>(line, call.Messages);
  PutCount<kDoorsColumn>(line, call.Doors);
  PutRight<kCodeColumn>(line, call.LogoffCode);
  std::memcpy(line + kRowText, kLineEnd.data(), kLineEnd.size());
}

// The colour line's images, each piece's escape in place and room left for its
// text; the second image with the new-user escape.
void MakeRowLayout(const BulletinWriter& writer, RowLayout& layout) {
  for (std::size_t newUser = 0; newUser < 2; ++newUser) {
    char* start = layout.Colour[newUser].data();
    char* colour = start;
    for (std::size_t p = 0; p < kColourPieces.size(); ++p) {
      const ColourPiece& piece = kColourPieces[p];
      if (piece.Slot != NewUser || newUser == 1) colour = PutText(colour, Escape(writer, piece.Slot));
      layout.ColourAt[newUser][p] = static_cast<std::uint8_t>(colour - start);
      colour += piece.Plain.Width;
    }
    colour = PutText(colour, kLineEnd);
    layout.ColourLength[newUser] = static_cast<std::uint8_t>(colour - start);
  }
  layout.Made = true;
}

// Each piece's text, copied from the plain line to its place in the colour line.
template <std::size_t... P>
void CopyPieces(const char* plain, char* colour, const std::array<std::uint8_t, RowLayout::kPieces>& colourAt,
                std::index_sequence<P...>) {
  (std::memcpy(colour + colourAt[P], plain + kColourPieces[P].Plain.At, kColourPieces[P].Plain.Width), ...);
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
  WriteRule(writer, kHeadRuleWidth, '-', kSingleLine);
  constexpr std::string_view kHeadings = "Name                  From           Bps  On    Off   ";
  constexpr std::string_view kPlainCounts = "Ul Dl Mess Door LogOff";
  constexpr std::string_view kColourCounts = "UL Dl Mess Door LogOff";
  writer.Line.assign(Escape(writer, Header));
  writer.Line.append(kHeadings);
  writer.Line.append(kColourCounts);
  WriteBoth(writer, std::string(kHeadings) + std::string(kPlainCounts), writer.Line);
  WriteRule(writer, kHeadRuleWidth, '=', kDoubleLine);
}

// Both lines built in place in the two files' text.
void WriteCallerRow(BulletinWriter& writer, const CallRecord& call) {
  RowLayout& layout = writer.Rows;
  if (!layout.Made) MakeRowLayout(writer, layout);
  static_assert(RowLayout::kLongestColour <= TextWriter::kMostRoom, "a row fits in the room");
  std::size_t newUser = call.NewUserMark == '*' ? 1 : 0;
  char* plain = writer.Plain->Room(kPlainRoom);
  PutPlainRow(plain, call);
  char* colour = writer.Colour->Room(RowLayout::kLongestColour);
  std::memcpy(colour, layout.Colour[newUser].data(), RowLayout::kLongestColour);
  CopyPieces(plain, colour, layout.ColourAt[newUser], std::make_index_sequence<RowLayout::kPieces>());
  writer.Plain->Wrote(RowLayout::kPlainLength);
  writer.Colour->Wrote(layout.ColourLength[newUser]);
}

void WriteTotals(BulletinWriter& writer, std::uint16_t nodeNumber, const NodeTotals& totals) {
  WriteRule(writer, kTotalsRuleWidth, '-', kSingleLine);
  WriteInColour(writer, Footer, "Stats for Node : " + NumberToText(nodeNumber));
  const std::string lines[] = {
      "Logins    : " + Count(totals.Logins, 3) + "  TomCat UL - OK : " + Count(totals.TomcatUploadOk, 3) +
          "  Sysop paged    : " + Count(totals.SysopPages, 3),
      "Uploads   : " + Count(totals.Uploads, 3) + "  TomCat UL - BAD: " + Count(totals.TomcatUploadBad, 3) +
          "  DOORS entered  : " + Count(totals.Doors, 3),
      "Downloads : " + Count(totals.Downloads, 3) + "  TomCat DL - OK : " + Count(totals.TomcatDownloadOk, 3),
      "Messages  : " + Count(totals.Messages, 3) + "  TomCat DL - BAD: " + Count(totals.TomcatDownloadBad, 3),
  };
  for (const std::string& line : lines) WriteBoth(writer, line, line);
}

void WriteNoCalls(BulletinWriter& writer, RunMode mode) {
  switch (mode) {
    case RunMode::Yesterday:
      WriteInColour(writer, Footer, "No calls found yesterday to this node");
      break;
    case RunMode::Today:
      WriteInColour(writer, Footer, "No calls so far today to this node");
      break;
    case RunMode::All:
      WriteInColour(writer, Footer, "No calls at all to this node");
      break;
    case RunMode::OtherWord:
      break;
  }
}

}  // namespace korvalt
