#include "bulletins/bulletin_writer.h"

#include <algorithm>
#include <charconv>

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
  std::string plain = " Korvalt 3.0  Checks Activity On " + std::string(bbsName) + plainEnding;
  std::string colour = std::string(header) + " Korvalt 3.0 " + " Checks Activity On " + std::string(bbsName) +
                       std::string(header) + colourEnding;
  WriteBoth(writer, plain, colour);
}

enum class Align { Left, Right };

// Both lines of a caller row, built in place: 74 characters, and the same behind at
// most eleven escapes of at most 10 characters.
struct RowLines {
  std::array<char, 80> Plain;
  std::array<char, 80 + 11 * 10> Colour;
  char* PlainEnd = Plain.data();
  char* ColourEnd = Colour.data();
};

// One column of a caller row: the text aligned into the plain line, and the same
// characters behind the escape in the colour line.
void AddColumn(RowLines& row, std::string_view escape, std::string_view text, std::uint8_t width, char fill = ' ',
               Align align = Align::Right) {
  char* start = row.PlainEnd;
  row.PlainEnd = align == Align::Left ? PutAlignedLeft(start, text, width, fill) : PutAlignedRight(start, text, width, fill);
  row.ColourEnd = std::copy(escape.begin(), escape.end(), row.ColourEnd);
  row.ColourEnd = std::copy(start, row.PlainEnd, row.ColourEnd);
}

// A count's decimal text, without a string of its own.
std::string_view CountText(std::int16_t value, std::array<char, 8>& buffer) {
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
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

// 74 characters: name 20, mark 1, place 15, speed 5, on 6, off 6, up 3, down 3,
// messages 5, doors 5, log-off code 5.
void WriteCallerRow(BulletinWriter& writer, const CallRecord& call) {
  RowLines row;
  std::array<char, 8> digits;
  AddColumn(row, Escape(writer, Usernames), call.UserName, 20, '.', Align::Left);
  std::string_view mark(&call.NewUserMark, 1);
  AddColumn(row, call.NewUserMark == '*' ? Escape(writer, NewUser) : std::string_view(), mark, 1);
  AddColumn(row, Escape(writer, UserFrom), call.UserFrom, 15, ' ', Align::Left);
  AddColumn(row, Escape(writer, Bps), call.Speed, 5);
  AddColumn(row, Escape(writer, Logtime), call.TimeOn, 6);
  AddColumn(row, {}, call.TimeOff, 6);
  AddColumn(row, Escape(writer, Uploads), CountText(call.Uploads, digits), 3);
  AddColumn(row, Escape(writer, Downloads), CountText(call.Downloads, digits), 3);
  AddColumn(row, Escape(writer, Messages), CountText(call.Messages, digits), 5);
  AddColumn(row, Escape(writer, Doors), CountText(call.Doors, digits), 5);
  AddColumn(row, Escape(writer, Logoff), call.LogoffCode, 5);
  WriteBoth(writer, std::string_view(row.Plain.data(), static_cast<std::size_t>(row.PlainEnd - row.Plain.data())),
            std::string_view(row.Colour.data(), static_cast<std::size_t>(row.ColourEnd - row.Colour.data())));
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
