// The bulletin writer: each node's bulletin twice, line by line in step, plain
// text (.BBS) first and ANSI colour (.SCR) second. The column layout of a caller
// row come from layout/bulletin_layout.h; every fixed text of a bulletin is in
// bulletin_writer.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "bulletins/log_scanner.h"
#include "bulletins/report_date.h"
#include "config/settings.h"
#include "layout/bulletin_layout.h"
#include "scan/text_writer.h"
#include "text/short_string.h"

namespace korvalt {

// ANSI escape sequences by colour number 1..15; entry 0 stays empty, so a colour
// without an entry (0 or out of range) writes no escape.
using AnsiColourTable = std::array<ShortString<10>, 16>;

void BuildAnsiColourTable(AnsiColourTable& table);

// The colour line of a caller row as every row of one writer has it: each piece's
// escape (one per column, the two times as one), where it goes and where the
// piece's text follows it. A row puts the escapes and its texts in.
struct RowImage {
  static constexpr std::size_t kPieces = [] {
    std::size_t pieces = 0;
    for (const BulletinColumn& column : kColumns) pieces += column.OwnEscape ? 1 : 0;
    return pieces;
  }();
  static constexpr std::size_t kEscapeMove = 16;  // the longest escape and room after it
  std::array<std::array<char, kEscapeMove>, kPieces> Escapes{};
  std::array<std::uint8_t, kPieces> EscapeAt{};
  std::array<std::uint8_t, kPieces> TextAt{};
  std::uint8_t Length = 0;  // the whole line's
};

// What every caller row of one writer shares, made at its first row: the colour
// line twice, without the new-user escape and with it.
struct RowLayout {
  static constexpr std::size_t kPieces = RowImage::kPieces;
  static constexpr std::size_t kPlainLength = kRowLength + 2;
  static constexpr std::size_t kLongestColour = kRowLength + kPieces * AnsiColourTable::value_type::kMax + 2;
  bool Made = false;
  std::array<RowImage, 2> Images{};
};

// The two open files of one node and what colours them. The writer does not own
// the files: the run driver creates and commits them.
struct BulletinWriter {
  TextWriter* Plain = nullptr;
  TextWriter* Colour = nullptr;
  const AnsiColourTable* Ansi = nullptr;
  const std::array<ColourSlot, SlotCount>* Colours = nullptr;
  // Reused for the colour line of the head and the totals.
  std::string Line;
  RowLayout Rows;
};

// The texts of a bulletin that the web page shows too: the plain title line, the
// totals block after its rule (the "Stats for Node" line first) and the no-calls
// line (empty for OtherWord, which writes none).
std::string TitleLine(RunMode mode, std::string_view bbsName, const ReportDate& date);
inline constexpr std::size_t kTotalsLines = 5;
std::array<std::string, kTotalsLines> TotalsLines(std::uint16_t nodeNumber, const NodeTotals& totals);
std::string_view NoCallsLine(RunMode mode);

void WriteHead(BulletinWriter& writer, RunMode mode, std::string_view bbsName, const ReportDate& date);
void WriteCallerRow(BulletinWriter& writer, const CallRecord& call);
void WriteTotals(BulletinWriter& writer, std::uint16_t nodeNumber, const NodeTotals& totals);
void WriteNoCalls(BulletinWriter& writer, RunMode mode);

}  // namespace korvalt
