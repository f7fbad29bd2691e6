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
  std::string colour = std::string(header) + std::string(kTitleStart) + std::string(bbsName) +
                       std::string(header) + colourEnding;
  WriteBoth(writer, plain, colour);
}

enum class Align { Left, Right };

// The columns of a caller row, 74 characters in all.
struct RowColumn {
  int Slot;  // its escape; kNoEscape for the log-off time, which has none
  std::uint8_t Width;
  char Fill;
  Align Alignment;
  bool Count = false;  // a count, written as its decimal text
};
constexpr int kNoEscape = -1;
constexpr std::size_t kMarkColumn = 1;  // its escape only for a new user
constexpr std::array<RowColumn, RowLayout::kColumns> kRowColumns = {{
    {Usernames, 20, '.', Align::Left},
    {NewUser, 1, ' ', Align::Right},
    {UserFrom, 15, ' ', Align::Left},
    {Bps, 5, ' ', Align::Right},
    {Logtime, 6, ' ', Align::Right},
    {kNoEscape, 6, ' ', Align::Right},
    {Uploads, 3, ' ', Align::Right, true},
    {Downloads, 3, ' ', Align::Right, true},
    {Messages, 5, ' ', Align::Right, true},
    {Doors, 5, ' ', Align::Right, true},
    {Logoff, 5, ' ', Align::Right},
}};
// Where each column starts in the plain line.
constexpr std::array<std::uint8_t, RowLayout::kColumns> kPlainAt = [] {
  std::array<std::uint8_t, RowLayout::kColumns> at{};
  for (std::size_t c = 1; c < at.size(); ++c) at[c] = static_cast<std::uint8_t>(at[c - 1] + kRowColumns[c - 1].Width);
  return at;
}();
constexpr std::string_view kLineEnd = "\r\n";

void MakeRowLayout(const BulletinWriter& writer, RowLayout& layout) {
  char* plain = layout.Plain.data();
  for (const RowColumn& column : kRowColumns) plain = PutAlignedLeft(plain, "", column.Width, column.Fill);
  PutText(plain, kLineEnd);
  for (std::size_t newUser = 0; newUser < 2; ++newUser) {
    char* start = layout.Colour[newUser].data();
    char* colour = start;
    for (std::size_t c = 0; c < kRowColumns.size(); ++c) {
      const RowColumn& column = kRowColumns[c];
      bool escaped = column.Slot != kNoEscape && (c != kMarkColumn || newUser == 1);
      if (escaped) colour = PutText(colour, Escape(writer, static_cast<SlotIndex>(column.Slot)));
      layout.ColourAt[newUser][c] = static_cast<std::uint8_t>(colour - start);
      colour = PutAlignedLeft(colour, "", column.Width, column.Fill);
    }
    colour = PutText(colour, kLineEnd);
    layout.ColourLength[newUser] = static_cast<std::uint8_t>(colour - start);
  }
  layout.Made = true;
}

// A count's decimal text right-aligned in a column of Width, cut to its first
// Width characters like any text: built right to left in blanks, then copied.
template <std::uint8_t Width>
void PutCount(char* column, std::int16_t value) {
  std::array<char, 8> text;
  text.fill(' ');
  char* start = text.data() + text.size();
  auto magnitude = static_cast<unsigned>(value < 0 ? -value : value);
  do {
    *--start = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--start = '-';
  auto length = static_cast<std::size_t>(text.data() + text.size() - start);
  std::memcpy(column, text.data() + text.size() - std::max<std::size_t>(length, Width), Width);
}

// The caller's values by column: its texts, and its counts where the column is one.
struct RowValues {
  std::array<std::string_view, RowLayout::kColumns> Texts;
  std::array<std::int16_t, RowLayout::kColumns> Counts;
};

// Column C of the plain line, over its fill; its width and place are constants.
template <std::size_t C>
void PutColumn(char* plain, const RowValues& values) {
  constexpr RowColumn column = kRowColumns[C];
  char* at = plain + kPlainAt[C];
  if constexpr (column.Count) {
    PutCount<column.Width>(at, values.Counts[C]);
  } else {
    std::string_view text = values.Texts[C].substr(0, column.Width);
    PutText(column.Alignment == Align::Left ? at : at + column.Width - text.size(), text);
  }
}

// The plain line's columns, then each copied whole to its place in the colour line.
template <std::size_t... C>
void PutColumns(char* plain, char* colour, const std::array<std::uint8_t, RowLayout::kColumns>& colourAt,
                const RowValues& values, std::index_sequence<C...>) {
  (PutColumn<C>(plain, values), ...);
  (std::memcpy(colour + colourAt[C], plain + kPlainAt[C], kRowColumns[C].Width), ...);
}

}  // namespace

void BuildAnsiColourTable(AnsiColourTable& table) {
  constexpr std::array<std::string_view, 16> kSequences = {
      "",           "[1;34;40m", "[1;32;40m", "[1;36;40m", "[1;31;40m", "[1;35;40m",
      "[1;33;40m", "[1;37;40m", "[1;30;40m", "[1;29;40m", "[1;36;40m", "[1;30;40m",
      "[1;40;40m", "[1;41;40m", "[1;42;40m", "[1;43;40m"};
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

// Both lines from the layout, built in place in the two files' text.
void WriteCallerRow(BulletinWriter& writer, const CallRecord& call) {
  RowLayout& layout = writer.Rows;
  if (!layout.Made) MakeRowLayout(writer, layout);
  const RowValues values = {
      {call.UserName.View(), std::string_view(&call.NewUserMark, 1), call.UserFrom.View(), call.Speed.View(),
       call.TimeOn.View(), call.TimeOff.View(), {}, {}, {}, {}, call.LogoffCode.View()},
      {0, 0, 0, 0, 0, 0, call.Uploads, call.Downloads, call.Messages, call.Doors, 0},
  };
  static_assert(RowLayout::kLongestColour <= TextWriter::kMostRoom, "a row fits in the room");
  std::size_t newUser = call.NewUserMark == '*' ? 1 : 0;
  char* plain = writer.Plain->Room(RowLayout::kPlainLength);
  char* colour = writer.Colour->Room(RowLayout::kLongestColour);
  std::memcpy(plain, layout.Plain.data(), RowLayout::kPlainLength);
  std::memcpy(colour, layout.Colour[newUser].data(), RowLayout::kLongestColour);
  PutColumns(plain, colour, layout.ColourAt[newUser], values, std::make_index_sequence<RowLayout::kColumns>());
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
