/*
 * Draws cell memories into a terminal emulator and reads the screen back, so the tests judge what
 * a user would see; where cost or an exact code matters they also search the bytes. A test fills
 * the cells, sends them with Rendered::Show and compares the result cell by cell in ExpectShows.
 * Rendered keeps one frame record and one emulator across its Show calls. Later output holds just
 * the differences, so both must see the same frames in the same order. Rows and columns count from
 * 1.
 */
#include "host/linux/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "host/clock.h"
#include "support/cells.h"
#include "support/vterm_screen.h"
#include "text/cp437.h"

namespace korvalt {
namespace {

using testing::ShownCell;
using testing::VtermScreen;

// The 16 PC colours as a VGA shows them, by PC colour number.
constexpr std::uint32_t kVga[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Spaces in light grey on black, as a clear leaves them: ClearedBlanksTheTerminal counts on there
// being nothing more to draw.
CellMemory BlankCells() {
  CellMemory cells;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) PutCell(cells, column, row, ' ', 7);
  return cells;
}

// Every cell of the emulator's w x h against the cell memory: glyph and colours.
void ExpectShows(const VtermScreen& vt, const CellMemory& cells, int columns, int rows) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      std::size_t at = CellOffset(column, row);
      std::uint8_t character = cells.Bytes[at];
      std::uint8_t attr = cells.Bytes[at + 1];
      ShownCell shown = vt.At(row, column);
      char32_t glyph = Cp437ToUnicode(character);
      ASSERT_EQ(static_cast<std::uint32_t>(glyph), static_cast<std::uint32_t>(shown.Char))
          << "row " << row << " column " << column << " code " << int(character);
      // The low four bits are the foreground, bits 4 to 6 the background and bit 7 blink. 0xE6
      // gives colour 6 on 14 & 7 = 6, blinking, so a background is one of the first eight colours.
      ASSERT_EQ(kVga[attr & 15], shown.Foreground) << "row " << row << " column " << column;
      ASSERT_EQ(kVga[(attr >> 4) & 7], shown.Background) << "row " << row << " column " << column;
      ASSERT_EQ((attr & 0x80) != 0, shown.Blink) << "row " << row << " column " << column;
    }
  }
}

struct Rendered {
  TerminalFrame Frame;
  TerminalOptions Options;
  // Columns come first here, but rows first in VtermScreen and its Resize. Both must describe the
  // same window, or the bytes are laid out for another screen than the one that reads them.
  TerminalSize Size{80, 25};
  VtermScreen Vt{25, 80};

  std::string Show(const CellMemory& cells, const CursorState& cursor = CursorState{}) {
    std::string bytes = RenderFrame(Frame, cells, cursor, Size, Options);
    Vt.Feed(bytes);
    return bytes;
  }
};

// Every code in every attribute: 256 glyphs, 16 foregrounds, 8 backgrounds, blink.
CellMemory AllGlyphsInAllAttributes() {
  CellMemory cells = BlankCells();
  for (int i = 0; i < 2000; ++i) {
    // Both values wrap at 256, and the attribute moves on at each step, so neighbouring cells
    // never share one. Cell 201 lies in row 3 at column 201 % 80 + 1 = 42, with code 201 and
    // attribute 281 - 256 = 25, or 0x19.
    PutCell(cells, i % 80 + 1, i / 80 + 1, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7 / 5));
  }
  return cells;
}

TEST(TerminalDisplay, ShowsEveryGlyphAndColourInSixteenColours) {
  Rendered r;
  CellMemory cells = AllGlyphsInAllAttributes();
  std::string bytes = r.Show(cells);
  ExpectShows(r.Vt, cells, 80, 25);
  EXPECT_EQ(U'\u263A', r.Vt.At(1, 2).Char);
  EXPECT_EQ(U'\u2554', r.Vt.At(3, 42).Char);  // code 201
  EXPECT_EQ(std::string::npos, bytes.find("38;2")) << "no 24-bit colour unless asked";
  // Codes 0 to 31 have glyphs of their own and must go out as those, since the raw byte would act
  // as a control. The bytes are unsigned so that UTF-8 bytes above 0x7F pass.
  for (unsigned char c : bytes) {
    EXPECT_TRUE(c >= 0x20 || c == 0x1b) << "control byte " << int(c) << " sent";
  }
}

TEST(TerminalDisplay, TrueColourSendsTheVgaPalette) {
  Rendered r;
  r.Options.TrueColour = true;
  CellMemory cells = AllGlyphsInAllAttributes();
  std::string bytes = r.Show(cells);
  ExpectShows(r.Vt, cells, 80, 25);
  EXPECT_NE(std::string::npos, bytes.find("38;2;170;85;0"));  // brown
}

TEST(TerminalDisplay, PcColourNumbersMapToSgr) {
  Rendered r;
  CellMemory cells = BlankCells();
  PutText(cells, 1, 1, "a", 0x01);  // blue on black
  PutText(cells, 2, 1, "b", 0x4E);  // yellow on red
  PutText(cells, 3, 1, "c", 0xE6);  // brown on yellow-as-background (blink + brown bg)
  std::string bytes = r.Show(cells);
  // PC colours have blue as 1 and red as 4, SGR the other way round, so blue becomes 30 + 4 = 34.
  // The bright half uses the 90s: 14, yellow, gives 90 + 3 = 93.
  EXPECT_NE(std::string::npos, bytes.find("\x1b[0;34;40ma"));
  EXPECT_NE(std::string::npos, bytes.find("\x1b[0;93;41mb"));
  EXPECT_NE(std::string::npos, bytes.find("\x1b[0;33;43;5mc"));
}

TEST(TerminalDisplay, SendsOnlyWhatChanged) {
  Rendered r;
  CellMemory cells = AllGlyphsInAllAttributes();
  r.Show(cells);
  EXPECT_EQ("", r.Show(cells)) << "nothing changed, nothing sent";

  PutText(cells, 10, 7, "HELLO", 0x1F);
  PutCell(cells, 80, 25, 'Z', 0x4F);
  std::string bytes = r.Show(cells);
  ExpectShows(r.Vt, cells, 80, 25);
  // One cursor move and one colour change for the run, the same for the last cell.
  EXPECT_NE(std::string::npos, bytes.find("\x1b[7;10H\x1b[0;97;44mHELLO"));
  EXPECT_NE(std::string::npos, bytes.find("\x1b[25;80H\x1b[0;97;41mZ"));
  // The two runs take 22 and 19 bytes, 41 together; the bound leaves room for a few more codes but
  // not for a row of 80 cells.
  EXPECT_LT(bytes.size(), 80u);
}

TEST(TerminalDisplay, ColourChangesOnlyWhenTheAttributeDoes) {
  Rendered r;
  CellMemory cells = BlankCells();
  PutText(cells, 1, 3, std::string(80, '-'), 0x0F);
  PutText(cells, 1, 4, std::string(80, '='), 0x0F);
  std::string bytes = r.Show(cells);
  std::size_t colourChanges = 0;
  // A colour sequence begins with a reset and a semicolon, which makes it countable. Row 4 goes on
  // in row 3's attribute, so moving there must not send the colour again.
  for (std::size_t at = bytes.find("\x1b[0;"); at != std::string::npos; at = bytes.find("\x1b[0;", at + 1)) {
    ++colourChanges;
  }
  EXPECT_EQ(2u, colourChanges) << "the clear's colour, then one for both rows";
  ExpectShows(r.Vt, cells, 80, 25);
}

TEST(TerminalDisplay, ClearedBlanksTheTerminal) {
  Rendered r;
  CellMemory cells = AllGlyphsInAllAttributes();
  r.Show(cells);
  cells = BlankCells();
  r.Frame.ClearPending = true;
  std::string bytes = r.Show(cells);
  EXPECT_NE(std::string::npos, bytes.find("\x1b[2J"));
  ExpectShows(r.Vt, cells, 80, 25);
  EXPECT_LT(bytes.size(), 40u) << "blank cells need no drawing after a clear";
}

// The notice is whole where the window is wide enough, on the last row of a
// window that is only too short.
TEST(TerminalDisplay, ASmallerTerminalIsToldSo) {
  struct Case {
    TerminalSize Size;
    std::u32string Notice;
  };
  const Case cases[] = {
      {{80, 24}, U"Window 80x24 is below 80x25: part of the screen is hidden"},
      {{100, 15}, U"Window 100x15 is below 80x25: part of the screen is hidden"},
      {{60, 30}, U"Window 60x30 is below 80x25: part of the screen is hidden"},
  };
  for (const Case& c : cases) {
    Rendered r;
    r.Size = c.Size;
    r.Vt.Resize(c.Size.Rows, c.Size.Columns);
    r.Show(BlankCells());
    // The PC screen ends at row 25, so a window of 30 rows has the notice there, while one of 24
    // gives up its own last row.
    int row = std::min(c.Size.Rows, 25);
    EXPECT_EQ(c.Notice, r.Vt.Row(row, static_cast<int>(c.Notice.size())));
    EXPECT_EQ(U" ", r.Vt.Row(row - 1, 1));
  }
}

TEST(TerminalDisplay, SmallerTerminalShowsThePartThatFits) {
  Rendered r;
  r.Size = {40, 10};
  r.Vt.Resize(10, 40);
  CellMemory cells = AllGlyphsInAllAttributes();
  CursorState cursor;
  cursor.Column = 50;
  cursor.Row = 5;
  r.Show(cells, cursor);
  ExpectShows(r.Vt, cells, 40, 9);
  EXPECT_EQ(U"Window 40x10 is below 80x25: part of the", r.Vt.Row(10, 40)) << "the last row says so";
  EXPECT_EQ(0xFFFFFFu, r.Vt.At(10, 1).Foreground);
  EXPECT_EQ(0xAA0000u, r.Vt.At(10, 1).Background);
  EXPECT_FALSE(r.Vt.CursorVisible()) << "the cursor is outside the part shown";

  // Grown back: the terminal is cleared and drawn in full.
  r.Size = {80, 25};
  r.Vt.Resize(25, 80);
  cursor.Column = 12;
  r.Show(cells, cursor);
  ExpectShows(r.Vt, cells, 80, 25);
  EXPECT_TRUE(r.Vt.CursorVisible());
  EXPECT_EQ(5, r.Vt.CursorRow());
  EXPECT_EQ(12, r.Vt.CursorColumn());
}

TEST(TerminalDisplay, CursorPositionShapeAndVisibility) {
  Rendered r;
  CellMemory cells = BlankCells();
  struct Case {
    std::uint8_t Column, Row, Start, End;
    bool Visible;
    int Shape;
  };
  const Case cases[] = {
      {10, 3, 4, 7, true, VTERM_PROP_CURSORSHAPE_BLOCK},        // insert, colour
      {11, 3, 6, 7, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},    // overwrite, colour
      {1, 25, 8, 13, true, VTERM_PROP_CURSORSHAPE_BLOCK},       // insert, monochrome
      {80, 1, 12, 13, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},  // overwrite, monochrome
      {5, 5, 0x26, 7, false, VTERM_PROP_CURSORSHAPE_UNDERLINE},
  };
  for (const Case& c : cases) {
    // The cells stay the same through the loop, so after the first pass a change of cursor must be
    // sent although no cell differs.
    CursorState cursor{c.Column, c.Row, c.Start, c.End};
    r.Show(cells, cursor);
    EXPECT_EQ(c.Visible, r.Vt.CursorVisible()) << int(c.Start);
    // Bit 0x20 of the start line hides the cursor: 0x26 is 6 with that bit. Position and shape are
    // not compared then.
    if (!c.Visible) continue;
    EXPECT_EQ(c.Row, r.Vt.CursorRow());
    EXPECT_EQ(c.Column, r.Vt.CursorColumn());
    EXPECT_EQ(c.Shape, r.Vt.CursorShape()) << int(c.Start) << ".." << int(c.End);
  }
}

TEST(TerminalDisplay, RestorePutsThePromptBelowWhatShows) {
  struct Case {
    const char* Name;
    int LastRow;  // the last row with something on it; 0: none
    int PromptRow;
  };
  for (Case c : {Case{"progress display", 5, 6}, Case{"nothing shown", 0, 1}, Case{"coloured blank row", 9, 10},
                 Case{"last row used", 25, 25}}) {
    Rendered r;
    CellMemory cells = BlankCells();
    // Spaces on a blue background count as something shown, so the prompt must go below row 9.
    if (c.LastRow == 9) {
      PutText(cells, 1, 9, "   ", 0x10);
    } else if (c.LastRow > 0) {
      PutText(cells, 3, 2, "Day   : 12", 0x0F);
      PutText(cells, 1, c.LastRow, std::string(50, '-'), 0x0F);
    }
    CursorState hidden{1, 1, 0x20, 0};
    r.Show(cells, hidden);
    r.Vt.Feed(RestoreBytes(r.Frame, r.Options));
    EXPECT_EQ(c.PromptRow, r.Vt.CursorRow()) << c.Name;
    EXPECT_EQ(1, r.Vt.CursorColumn()) << c.Name;
    EXPECT_TRUE(r.Vt.CursorVisible()) << c.Name;
    if (c.LastRow == 25) {
      EXPECT_EQ(U'-', r.Vt.At(24, 1).Char) << "scrolled up one row, nothing lost";
    } else if (c.LastRow == 5) {
      EXPECT_EQ(U'-', r.Vt.At(5, 50).Char) << "what was shown stays";
    }
  }
}

TEST(TerminalDisplay, RestoreBytesGiveBackColoursAndCursorShape) {
  Rendered r;
  CellMemory cells = BlankCells();
  r.Show(cells, CursorState{1, 1, 4, 7});
  std::string bytes = RestoreBytes(r.Frame, r.Options);
  // Position 0 means the bytes start with this: colours reset, default cursor shape, cursor
  // visible.
  EXPECT_EQ(0u, bytes.find("\x1b[0m\x1b[0 q\x1b[?25h"));
  r.Options.CursorShapes = CursorShapeControl::LinuxConsole;
  EXPECT_EQ(0u, RestoreBytes(r.Frame, r.Options).find("\x1b[0m\x1b[?0c\x1b[?25h"));
  EXPECT_EQ("", RestoreBytes(TerminalFrame{}, r.Options)) << "never drawn: nothing to restore";
}

}  // namespace
}  // namespace korvalt
