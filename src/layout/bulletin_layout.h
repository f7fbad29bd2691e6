// The look of a bulletin that the bulletin writer, setup's live preview and the
// web page share: the title's start, the rules, the columns of a caller row and
// the colour each colour number shows in. A new column is a row of kColumns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"

namespace korvalt {

// What a bulletin's title says before the BBS name.
inline constexpr std::string_view kTitleStart = " Korvalt 3.0  Checks Activity On ";

// The rules of the head (and every rule of the colour file): 79 characters, in
// code page 437's single and double lines in the colour file.
inline constexpr std::uint8_t kRuleWidth = 79;
inline constexpr char kSingleLine = static_cast<char>(196);
inline constexpr char kDoubleLine = static_cast<char>(205);

// The columns of a caller row, left to right.
enum ColumnIndex : std::uint8_t {
  NameColumn,
  MarkColumn,  // the new-user mark, "*" or a blank
  FromColumn,
  BpsColumn,
  OnColumn,
  OffColumn,
  UploadsColumn,
  DownloadsColumn,
  MessagesColumn,
  DoorsColumn,
  LogOffColumn,
  ColumnCount
};

enum class Alignment : std::uint8_t {
  Left,   // the text, then the column's fill up to its width
  Right,  // blanks, then the text
};

struct BulletinColumn {
  std::string_view Title;  // its heading (the page's too); empty: none
  std::uint8_t Width;      // a longer text is cut to its first Width characters
  Alignment Align;
  char Fill;  // after a left-aligned text
  SlotIndex Slot;
  // False: in the colour file the column rides on the escape of the one before,
  // and setup's preview shows the two as one piece.
  bool OwnEscape;
};

inline constexpr std::array<BulletinColumn, ColumnCount> kColumns = {{
    {"Name", 20, Alignment::Left, '.', Usernames, true},
    {"", 1, Alignment::Left, ' ', NewUser, true},
    {"From", 15, Alignment::Left, ' ', UserFrom, true},
    {"Bps", 5, Alignment::Right, ' ', Bps, true},
    {"On", 6, Alignment::Right, ' ', Logtime, true},
    {"Off", 6, Alignment::Right, ' ', Logtime, false},
    {"UL", 3, Alignment::Right, ' ', Uploads, true},
    {"Dl", 3, Alignment::Right, ' ', Downloads, true},
    {"Mess", 5, Alignment::Right, ' ', Messages, true},
    {"Door", 5, Alignment::Right, ' ', Doors, true},
    {"LogOff", 5, Alignment::Right, ' ', Logoff, true},
}};

// Where column index starts in a caller row (ColumnCount: the row's end).
constexpr std::size_t ColumnStart(std::size_t index) {
  std::size_t at = 0;
  for (std::size_t c = 0; c < index; ++c) at += kColumns[c].Width;
  return at;
}
inline constexpr std::size_t kRowLength = ColumnStart(ColumnCount);

// The plain file's heading writes the uploads column's title so.
inline constexpr std::string_view kPlainUploadsTitle = "Ul";

// The heading line: each title over its column's text, which starts one past the
// column's start (behind the place's own blank, or a number's room), the name's
// at its start. plainFile: as the plain file writes it.
std::string HeadingLine(bool plainFile);

// The colour a colour number shows in the colour file, 0xRRGGBB as a VGA draws
// it: 1 to 7 in their bright form, 8 dark grey, 9 to 15 as they are; any other
// number writes no colour, so it shows as the text's default, light grey.
std::uint32_t ShownColour(ColourSlot colour);

}  // namespace korvalt
