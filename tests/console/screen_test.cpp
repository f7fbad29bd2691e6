/*
 * Checks text-mode drawing by looking straight into the cell memory, where a character byte is
 * followed by its attribute byte. A fake display supplies the adapter's properties and counts how
 * often it is told of a change, a clear or a flush. The fixture first fills the whole memory with
 * a known pattern, so a test can prove both what was drawn and what was left alone. Columns and
 * rows count from 1 and areas include both corners.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "support/cells.h"
#include "support/fake_display.h"

namespace korvalt {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() : screen_(std::make_unique<Screen>()) {
    // The display must be attached first, because the next two calls take the adapter type and the
    // number of rows from it.
    screen_->Device = &display_;
    DetectAdapter(*screen_);
    InitScreenState(*screen_);
    // A recognisable background: every cell 'x' in attribute 0x5A.
    for (std::size_t i = 0; i < CellMemory::kSize; i += 2) {
      Cells()[i] = 'x';
      Cells()[i + 1] = 0x5A;
    }
  }

  Screen& S() { return *screen_; }
  std::array<std::uint8_t, CellMemory::kSize>& Cells() { return screen_->Cells.Bytes; }
  std::uint8_t Char(int column, int row) { return Cells()[CellOffset(column, row)]; }
  std::uint8_t Attr(int column, int row) { return Cells()[CellOffset(column, row) + 1]; }
  // Characters of columns first..last of a row.
  std::string Row(int row, int first = 1, int last = 80) {
    std::string text;
    for (int column = first; column <= last; ++column) text += static_cast<char>(Char(column, row));
    return text;
  }
  // Checks both bytes of a cell, since some calls change just the character or just the attribute.
  bool RowUntouched(int row, int first = 1, int last = 80) {
    for (int column = first; column <= last; ++column) {
      if (Char(column, row) != 'x' || Attr(column, row) != 0x5A) return false;
    }
    return true;
  }

  // Declared before the screen, which points to it, so that it is destroyed after the screen.
  FakeDisplay display_;
  std::unique_ptr<Screen> screen_;
};

TEST(Screen, ComposesForegroundOrBackgroundTimesSixteen) {
  struct Case {
    std::uint8_t Foreground, Background, Expected;
  };
  // The foreground is not cut to four bits, so 20 on 0 stays 20. Background 16 times sixteen is
  // 256, which drops out of the byte and leaves 3.
  for (Case c : {Case{15, 1, 31}, Case{7, 8, 135}, Case{20, 0, 20}, Case{0, 0, 0}, Case{15, 15, 255}, Case{3, 16, 3}}) {
    EXPECT_EQ(c.Expected, MakeAttr(c.Foreground, c.Background)) << int(c.Foreground) << " on " << int(c.Background);
  }
}

TEST_F(ScreenTest, DetectsAdapterAndRows) {
  struct Case {
    bool Monochrome, EgaOrBetter, ExpectMono, ExpectSnowSafe;
  };
  // Monochrome takes precedence over the EGA flag. Snow-safe writing is chosen just when both
  // flags are false.
  for (Case c : {Case{true, false, true, false}, Case{true, true, true, false}, Case{false, true, false, false},
                 Case{false, false, false, true}}) {
    display_.Monochrome = c.Monochrome;
    display_.EgaOrBetter = c.EgaOrBetter;
    DetectAdapter(S());
    EXPECT_EQ(c.ExpectMono, S().Video.MonochromeDisplay);
    EXPECT_EQ(c.ExpectSnowSafe, S().Video.SnowSafe);
  }
  display_.Rows = 43;
  InitScreenState(S());
  EXPECT_EQ(43, S().ScreenRows);
}

TEST_F(ScreenTest, ShowTextCutsTo80AndRunsOnIntoTheNextRow) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('0' + i % 10);
  ShowText(S(), 41, 5, 15, 1, text);
  // Of the 100 characters 80 are kept: 40 fill columns 41 to 80 and the other 40 continue on row
  // 6.
  EXPECT_EQ(text.substr(0, 40), Row(5, 41, 80));
  EXPECT_EQ(text.substr(40, 40), Row(6, 1, 40));
  EXPECT_EQ(31, Attr(41, 5));
  EXPECT_EQ(31, Attr(40, 6));
  EXPECT_TRUE(RowUntouched(5, 1, 40));
  EXPECT_TRUE(RowUntouched(6, 41, 80));
  EXPECT_EQ(1, display_.Changes);
}

TEST_F(ScreenTest, ShowTextsDrawsEachTextAndTellsTheDisplayOnce) {
  const std::string longText(90, 'L');
  const std::array<PlacedText, 2> texts{{{11, 2, "15"}, {1, 7, longText}}};
  ShowTexts(S(), 14, 1, texts);
  EXPECT_EQ("x15x", Row(2, 10, 13));
  EXPECT_EQ(0x1E, Attr(11, 2));
  EXPECT_EQ(0x1E, Attr(12, 2));
  EXPECT_EQ(0x5A, Attr(13, 2));
  EXPECT_EQ(std::string(80, 'L'), Row(7));
  // The 90 characters are cut to 80, which exactly fill row 7; without the cut, ten would spill
  // over here.
  EXPECT_TRUE(RowUntouched(8));
  EXPECT_EQ(1, display_.Changes);
}

TEST_F(ScreenTest, PutCharsKeepsAttributesAndPutAttrsKeepsCharacters) {
  PutChars(S(), 79, 2, "abc");
  // Starting at column 79, two characters fit on the row and the third goes to column 1 of the
  // next.
  EXPECT_EQ("ab", Row(2, 79, 80));
  EXPECT_EQ('c', Char(1, 3));
  EXPECT_EQ(0x5A, Attr(79, 2));
  EXPECT_EQ(0x5A, Attr(1, 3));

  PutAttrs(S(), 10, 4, 0x1F, 3);
  EXPECT_EQ("xxx", Row(4, 10, 12));
  EXPECT_EQ(0x1F, Attr(10, 4));
  EXPECT_EQ(0x1F, Attr(12, 4));
  EXPECT_EQ(0x5A, Attr(13, 4));
  EXPECT_EQ(0x5A, Attr(9, 4));

  PutAttrs(S(), 20, 4, 0x1F, 0);
  PutString(S(), 20, 4, 0x1F, "");
  EXPECT_TRUE(RowUntouched(4, 13, 80));
  // The two calls that draw nothing still tell the display, so four calls give four changes.
  EXPECT_EQ(4, display_.Changes);
}

TEST_F(ScreenTest, OffsetsWrapInsideTheCellMemory) {
  // Row 0, column 80 is offset 65534, the last cell; the next cell is (1, 1).
  PutString(S(), 80, 0, 0x70, "AB");
  // An offset is ((row - 1) * 80 + column - 1) * 2. For column 80 of row 0 that is -2, which wraps
  // to 65534 in 16 bits.
  EXPECT_EQ('A', Cells()[65534]);
  EXPECT_EQ(0x70, Cells()[65535]);
  EXPECT_EQ('B', Char(1, 1));
  EXPECT_EQ(0x70, Attr(1, 1));
  // Column 0 of row 1 is the same last cell.
  PutChars(S(), 0, 1, "Z");
  EXPECT_EQ('Z', Cells()[65534]);
  // A count larger than the memory goes round it and stays inside.
  PutAttrs(S(), 1, 1, 0x07, 40000);
  for (std::size_t i = 1; i < CellMemory::kSize; i += 2) ASSERT_EQ(0x07, Cells()[i]) << i;
  EXPECT_EQ('Z', Cells()[65534]);
  EXPECT_EQ('B', Char(1, 1));
}

TEST_F(ScreenTest, ClearAreaLimitsTheRightEdgeAndSkipsEmptyRowRanges) {
  ClearArea(S(), 70, 3, 90, 3, 7, 0);
  // The right edge 90 is limited to 80, leaving columns 70 to 80, which are 11 cells. Nothing runs
  // on into row 4.
  EXPECT_EQ(std::string(11, ' '), Row(3, 70, 80));
  EXPECT_EQ(7, Attr(70, 3));
  EXPECT_EQ(7, Attr(80, 3));
  EXPECT_TRUE(RowUntouched(3, 1, 69));
  EXPECT_TRUE(RowUntouched(4));

  // The bottom row lies above the top row, so the area is empty and neither row may change.
  ClearArea(S(), 1, 5, 80, 4, 7, 0);
  EXPECT_TRUE(RowUntouched(4));
  EXPECT_TRUE(RowUntouched(5));

  ClearArea(S(), 2, 10, 4, 12, 14, 4);
  for (int row = 10; row <= 12; ++row) {
    EXPECT_EQ("x   x", Row(row, 1, 5));
    EXPECT_EQ(MakeAttr(14, 4), Attr(3, row));
  }
  EXPECT_TRUE(RowUntouched(13));
}

TEST_F(ScreenTest, DrawBoxDrawsTheFrameOnlyAndDrawPanelClearsTheInside) {
  DrawBox(S(), 1, 1, 10, 4, 15, 1, 2);
  EXPECT_EQ("\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB", Row(1, 1, 10));
  EXPECT_EQ(
      "\xBA"
      "xxxxxxxx"
      "\xBA",
      Row(2, 1, 10));
  EXPECT_EQ(
      "\xBA"
      "xxxxxxxx"
      "\xBA",
      Row(3, 1, 10));
  EXPECT_EQ("\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC", Row(4, 1, 10));
  for (int column : {1, 5, 10}) {
    EXPECT_EQ(31, Attr(column, 1));
    EXPECT_EQ(31, Attr(column, 4));
  }
  EXPECT_EQ(31, Attr(10, 2));
  // The inside keeps its old attribute, because DrawBox writes nothing but the frame.
  EXPECT_EQ(0x5A, Attr(5, 2));
  EXPECT_TRUE(RowUntouched(1, 11, 80));
  EXPECT_TRUE(RowUntouched(5));
  EXPECT_EQ(1, display_.Changes);

  DrawPanel(S(), 1, 1, 10, 4, 15, 1, 2);
  EXPECT_EQ("\xBA        \xBA", Row(2, 1, 10));
  EXPECT_EQ("\xBA        \xBA", Row(3, 1, 10));
  EXPECT_EQ(31, Attr(5, 3));
  // Clearing the inside and drawing the frame count as one change, so the total goes from 1 to 2.
  EXPECT_EQ(2, display_.Changes);
}

TEST_F(ScreenTest, BoxStylesGiveTheirSixCharacters) {
  // Expected frame of a 4 x 3 box: top row, middle row (edges only), bottom row.
  struct Case {
    std::uint16_t Style;
    std::string Top, Middle, Bottom;
  };
  // Style 0 draws blanks and 1 to 4 draw line frames. From 5 on, the low byte of the style is
  // itself the character: 0x1DB gives 0xDB, and 256 gives a zero byte, which is why those strings
  // are built with a length.
  const Case cases[] = {
      {0, "    ", " xx ", "    "},
      {1, "\xDA\xC4\xC4\xBF", "\xB3xx\xB3", "\xC0\xC4\xC4\xD9"},
      {2, "\xC9\xCD\xCD\xBB", "\xBAxx\xBA", "\xC8\xCD\xCD\xBC"},
      {3, "\xD6\xC4\xC4\xB7", "\xBAxx\xBA", "\xD3\xC4\xC4\xBD"},
      {4, "\xD5\xCD\xCD\xB8", "\xB3xx\xB3", "\xD4\xCD\xCD\xBE"},
      {5, "\x05\x05\x05\x05", "\x05xx\x05", "\x05\x05\x05\x05"},
      {177, "\xB1\xB1\xB1\xB1", "\xB1xx\xB1", "\xB1\xB1\xB1\xB1"},
      {256, std::string(4, '\0'), std::string("\0xx\0", 4), std::string(4, '\0')},
      {0x1DB, "\xDB\xDB\xDB\xDB", "\xDBxx\xDB", "\xDB\xDB\xDB\xDB"},
  };
  for (const Case& c : cases) {
    // The cases share one box, so each must overwrite the whole frame of the one before while the
    // inside stays "xx".
    DrawBox(S(), 11, 11, 14, 13, 0, 7, c.Style);
    EXPECT_EQ(c.Top, Row(11, 11, 14)) << "style " << c.Style;
    EXPECT_EQ(c.Middle, Row(12, 11, 14)) << "style " << c.Style;
    EXPECT_EQ(c.Bottom, Row(13, 11, 14)) << "style " << c.Style;
    EXPECT_EQ(0x70, Attr(11, 12)) << "style " << c.Style;
  }
}

TEST_F(ScreenTest, NarrowBoxesHaveNoEdgeRowsOrNoRun) {
  // With the bottom directly below the top there are no rows left for side edges, and the rows
  // around the box must stay as they were.
  DrawBox(S(), 5, 2, 9, 3, 7, 0, 1);  // two rows
  EXPECT_EQ("\xDA\xC4\xC4\xC4\xBF", Row(2, 5, 9));
  EXPECT_EQ("\xC0\xC4\xC4\xC4\xD9", Row(3, 5, 9));
  EXPECT_TRUE(RowUntouched(4));
  EXPECT_TRUE(RowUntouched(1));

  // The corners touch, so the horizontal run has length zero.
  DrawBox(S(), 20, 6, 21, 9, 7, 0, 1);  // two columns
  EXPECT_EQ("x\xDA\xBFx", Row(6, 19, 22));
  EXPECT_EQ("x\xB3\xB3x", Row(7, 19, 22));
  EXPECT_EQ("x\xB3\xB3x", Row(8, 19, 22));
  EXPECT_EQ("x\xC0\xD9x", Row(9, 19, 22));
}

TEST_F(ScreenTest, RestoreAreaGivesBackWhatSaveAreaTook) {
  // Snow-safe mode may change how cells are copied, but not the result.
  for (bool snowSafe : {false, true}) {
    S().Video.SnowSafe = snowSafe;
    PutString(S(), 30, 8, 0x4E, "before");
    auto before = Cells();
    SavedCells saved;
    SaveArea(S(), 28, 7, 40, 10, saved);
    // Columns 28 to 40 are 13 wide and rows 7 to 10 are 4 high, at two bytes per cell: 104 bytes.
    EXPECT_EQ(13u * 4u * 2u, saved.size());
    // The text starts at column 30 of row 8, which is one row down and two columns in: byte (13 +
    // 2) * 2 = 30.
    EXPECT_EQ('b', saved[(1 * 13 + 2) * 2]);
    EXPECT_EQ(0x4E, saved[(1 * 13 + 2) * 2 + 1]);
    DrawPanel(S(), 28, 7, 40, 10, 15, 4, 2);
    RestoreArea(S(), 28, 7, 40, 10, saved);
    EXPECT_TRUE(before == Cells()) << "snow-safe " << snowSafe;
  }
}

TEST_F(ScreenTest, SaveAreaOfAnEmptyRectangleTakesNothing) {
  // Starts with content, so the test also shows that an empty area clears the buffer.
  SavedCells saved{1, 2, 3};
  SaveArea(S(), 10, 5, 20, 4, saved);
  EXPECT_TRUE(saved.empty());
  SaveArea(S(), 10, 5, 9, 6, saved);  // width 0
  EXPECT_TRUE(saved.empty());
}

TEST_F(ScreenTest, RestoreAreaReadsNoFurtherThanTheBuffer) {
  SavedCells saved;
  SaveArea(S(), 1, 1, 2, 1, saved);
  PutString(S(), 1, 1, 0x07, "abcd");
  // The buffer holds two cells but the area has eight. Restoring stops after the first two, so
  // "cd" and the second row stay.
  RestoreArea(S(), 1, 1, 4, 2, saved);
  EXPECT_EQ("xxcd", Row(1, 1, 4));
  EXPECT_TRUE(RowUntouched(2));
}

TEST_F(ScreenTest, CursorPositionOutsideTheScreenIsIgnored) {
  // Starts at the far corner, which is itself valid, so a rejected position must leave 80 and 25
  // in place.
  SetCursorPos(S(), 80, 25);
  struct Case {
    std::uint8_t Column, Row;
  };
  for (Case c : {Case{0, 5}, Case{81, 5}, Case{5, 0}, Case{5, 26}, Case{255, 255}}) {
    SetCursorPos(S(), c.Column, c.Row);
    EXPECT_EQ(80, S().Cursor.Column) << int(c.Column) << "," << int(c.Row);
    EXPECT_EQ(25, S().Cursor.Row) << int(c.Column) << "," << int(c.Row);
  }
  SetCursorPos(S(), 1, 1);
  std::uint8_t column = 0, row = 0, start = 0, end = 0;
  GetCursor(S(), column, row, start, end);
  EXPECT_EQ(1, column);
  EXPECT_EQ(1, row);
}

TEST_F(ScreenTest, CursorShapesFollowTheDisplayAndReadBackMasked) {
  struct Case {
    bool Monochrome;
    void (*Shape)(Screen&);
    std::uint8_t Start, End;
  };
  for (Case c : {Case{true, InsertCursor, 8, 13}, Case{true, OverwriteCursor, 12, 13}, Case{false, InsertCursor, 4, 7},
                 Case{false, OverwriteCursor, 6, 7}}) {
    S().Video.MonochromeDisplay = c.Monochrome;
    c.Shape(S());
    EXPECT_EQ(c.Start, S().Cursor.StartLine);
    EXPECT_EQ(c.End, S().Cursor.EndLine);
  }
  SetCursorShape(S(), 0x26, 0x17);  // hidden by bit 5
  // The stored shape keeps its extra bits; they are removed on reading back, so 0x26 gives 6 and
  // 0x17 gives 7.
  EXPECT_EQ(0x26, S().Cursor.StartLine);
  std::uint8_t column = 0, row = 0, start = 0, end = 0;
  GetCursor(S(), column, row, start, end);
  EXPECT_EQ(6, start);
  EXPECT_EQ(7, end);
}

TEST_F(ScreenTest, ClearScreenBlanksTheVisibleCellsAndHomesTheCursor) {
  // Moves the cursor away from the corner, as homing could not be seen otherwise.
  SetCursorPos(S(), 40, 12);
  ClearScreen(S());
  for (int row = 1; row <= 25; ++row) {
    ASSERT_EQ(std::string(80, ' '), Row(row)) << row;
    ASSERT_EQ(7, Attr(1, row));
    ASSERT_EQ(7, Attr(80, row));
  }
  // Clearing stops at the last visible row and leaves the rest of the cell memory alone.
  EXPECT_TRUE(RowUntouched(26));
  EXPECT_EQ(1, S().Cursor.Column);
  EXPECT_EQ(1, S().Cursor.Row);
  EXPECT_EQ(1, display_.Clears);
  FlushScreen(S());
  EXPECT_EQ(1, display_.Flushes);
}

}  // namespace
}  // namespace korvalt
