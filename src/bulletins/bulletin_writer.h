// The bulletin writer: each node's bulletin twice, line by line in step, plain
// text (.BBS) first and ANSI colour (.SCR) second. The column layout of a caller
// row and every fixed text of a bulletin are in bulletin_writer.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "bulletins/log_scanner.h"
#include "bulletins/report_date.h"
#include "bulletins/settings.h"
#include "platform/files.h"
#include "text/short_string.h"

namespace korvalt {

// ANSI escape sequences by colour number 1..15; entry 0 stays empty, so a colour
// without an entry (0 or out of range) writes no escape.
using AnsiColourTable = std::array<ShortString<10>, 16>;

void BuildAnsiColourTable(AnsiColourTable& table);

// The two open files of one node and what colours them. The writer does not own
// the files: the run driver creates and commits them.
struct BulletinWriter {
  TextWriter* Plain = nullptr;
  TextWriter* Colour = nullptr;
  const AnsiColourTable* Ansi = nullptr;
  const std::array<ColourSlot, SlotCount>* Colours = nullptr;
  // Reused for the colour line of the head and the totals.
  std::string Line;
};

void WriteHead(BulletinWriter& writer, RunMode mode, std::string_view bbsName, const ReportDate& date);
void WriteCallerRow(BulletinWriter& writer, const CallRecord& call);
void WriteTotals(BulletinWriter& writer, std::uint16_t nodeNumber, const NodeTotals& totals);
void WriteNoCalls(BulletinWriter& writer, RunMode mode);

}  // namespace korvalt
