/*
 * Draws text, boxes, fills and cursor changes into an in-memory copy of the screen, then hands
 * that copy to the display. The helpers in the unnamed namespace only alter bytes; a public
 * drawing call runs one or more of them and then calls Changed once, so the display is not told of
 * a half-drawn panel. Screen carries all the shared state. Device must be set first, DetectAdapter
 * must run before the insert or overwrite cursor is chosen, and InitScreenState before the row
 * count is relied on.
 */
#include "console/screen.h"

#include <algorithm>
#include <array>

#include "text/strings.h"

namespace korvalt {

namespace {

constexpr std::uint16_t kRowBytes = 2 * kScreenColumns;

// First and last line of the cursor within a cell, both included: 8 to 13 is six lines high, 12 to
// 13 only two, so insert mode shows the taller cursor.
struct CursorShape {
  std::uint8_t StartLine;
  std::uint8_t EndLine;
};
constexpr CursorShape kInsertShapeMono{8, 13};
constexpr CursorShape kInsertShapeColour{4, 7};
constexpr CursorShape kOverwriteShapeMono{12, 13};
constexpr CursorShape kOverwriteShapeColour{6, 7};

struct BoxChars {
  char TopLeft, TopRight, BottomLeft, BottomRight, Horizontal, Vertical;
};

constexpr std::array<BoxChars, 5> kBoxStyles{{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'},
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'},
    {'\xD6', '\xB7', '\xD3', '\xBD', '\xC4', '\xBA'},
    {'\xD5', '\xB8', '\xD4', '\xBE', '\xCD', '\xB3'},
}};

// A style below 5 picks a row of the table; a larger one gives its low byte as the character for
// the whole frame. 0x2A draws with '*', and 0x0103 draws with character 3, which plain 3 cannot do
// as it is a table row.
BoxChars BoxCharsOf(std::uint16_t style) {
  if (style < kBoxStyles.size()) return kBoxStyles[style];
  char c = static_cast<char>(style & 0xFF);
  return {c, c, c, c, c, c};
}

// Byte offset of cell (column, row); arithmetic wraps at 16 bits as in a segment.
std::uint16_t CellOffset(std::uint8_t column, std::uint8_t row) {
  // Column 1, row 1 gives 0; column 3, row 2 gives kRowBytes + 4. Column 0 in row 1 gives -2,
  // which the cast turns into 65534.
  return static_cast<std::uint16_t>((row - 1) * kRowBytes + (column - 1) * 2);
}

std::uint16_t NextCell(std::uint16_t offset) { return static_cast<std::uint16_t>(offset + 2); }

std::uint8_t Low8(std::int32_t value) { return static_cast<std::uint8_t>(value); }

// The drawing primitives below change cells only; the public operations tell the
// display once when they are done.
void WriteString(Screen& screen, std::uint8_t column, std::uint8_t row, TextAttr attr, std::string_view text) {
  auto& bytes = screen.Cells.Bytes;
  std::uint16_t offset = CellOffset(column, row);
  // Rows lie end to end in memory, so text that passes the last column goes on at column 1 of the
  // next row.
  for (char c : text) {
    bytes[offset] = static_cast<std::uint8_t>(c);
    // Offsets are always even, so the highest is 65534 and its attribute byte, 65535, is still
    // inside the cell memory.
    bytes[offset + 1u] = attr;
    offset = NextCell(offset);
  }
}

void ClearRectangle(Screen& screen, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                    TextAttr attr) {
  // Only the right edge is clipped; the other three are used as given.
  right = std::min<std::int16_t>(right, kScreenColumns);
  if (top > bottom) return;
  // A right edge one less than left gives an empty run, so the inside of a panel two columns wide
  // clears nothing.
  std::string run = RepeatChar(Low8(right - left + 1), ' ');
  for (std::int32_t row = top; row <= bottom; ++row) WriteString(screen, Low8(left), Low8(row), attr, run);
}

// Draws the outline and leaves the cells inside alone. With left 10 and right 20 the horizontal
// run is 9 characters, filling columns 11 to 19 between the corners.
void DrawFrame(Screen& screen, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
               TextAttr attr, std::uint16_t style) {
  BoxChars box = BoxCharsOf(style);
  std::string horizontal = RepeatChar(Low8(right - left - 1), box.Horizontal);
  auto put = [&](std::int32_t column, std::int32_t row, std::string_view text) {
    WriteString(screen, Low8(column), Low8(row), attr, text);
  };
  put(left, top, {&box.TopLeft, 1});
  put(left + 1, top, horizontal);
  put(right, top, {&box.TopRight, 1});
  for (std::int32_t row = top + 1; row <= bottom - 1; ++row) {
    put(left, row, {&box.Vertical, 1});
    put(right, row, {&box.Vertical, 1});
  }
  put(left, bottom, {&box.BottomLeft, 1});
  put(left + 1, bottom, horizontal);
  put(right, bottom, {&box.BottomRight, 1});
}

void Changed(Screen& screen) { screen.Device->Changed(screen.Cells, screen.Cursor); }

void ApplyShape(Screen& screen, CursorShape shape) { SetCursorShape(screen, shape.StartLine, shape.EndLine); }

}  // namespace

// The retrace protocol for colour adapters that show snow is not built: SnowSafe is
// recorded as detected, but no back end of this host shows snow, so every access is
// a plain copy.
void DetectAdapter(Screen& screen) {
  screen.Video.MonochromeDisplay = screen.Device->MonochromeMode();
  screen.Video.SnowSafe = !screen.Video.MonochromeDisplay && !screen.Device->HasEgaOrBetter();
}

void InitScreenState(Screen& screen) { screen.ScreenRows = screen.Device->WindowRows(); }

// Foreground goes in the low four bits, background in the high four: 7 on 1 gives 0x17. A
// foreground above 15 would spill into the background bits.
TextAttr MakeAttr(std::uint8_t foreground, std::uint8_t background) {
  return static_cast<TextAttr>(foreground | (background << 4));
}

void PutString(Screen& screen, std::uint8_t column, std::uint8_t row, TextAttr attr, std::string_view text) {
  WriteString(screen, column, row, attr, text);
  Changed(screen);
}

// Replaces characters only; each cell keeps its attribute.
void PutChars(Screen& screen, std::uint8_t column, std::uint8_t row, std::string_view text) {
  auto& bytes = screen.Cells.Bytes;
  std::uint16_t offset = CellOffset(column, row);
  for (char c : text) {
    bytes[offset] = static_cast<std::uint8_t>(c);
    offset = NextCell(offset);
  }
  Changed(screen);
}

// The counterpart of PutChars: recolours count cells and keeps their characters, running on into
// the next row if count is long enough.
void PutAttrs(Screen& screen, std::uint8_t column, std::uint8_t row, TextAttr attr, std::uint16_t count) {
  auto& bytes = screen.Cells.Bytes;
  std::uint16_t offset = CellOffset(column, row);
  for (std::uint32_t i = 0; i < count; ++i) {
    bytes[offset + 1u] = attr;
    offset = NextCell(offset);
  }
  Changed(screen);
}

void ShowText(Screen& screen, std::uint8_t column, std::uint8_t row, std::uint8_t foreground, std::uint8_t background,
              std::string_view text) {
  const PlacedText placed{column, row, text};
  ShowTexts(screen, foreground, background, {&placed, 1});
}

// Each text is cut by ShownPart, unlike in PutString, which writes all it is given.
void ShowTexts(Screen& screen, std::uint8_t foreground, std::uint8_t background, std::span<const PlacedText> texts) {
  TextAttr attr = MakeAttr(foreground, background);
  for (const PlacedText& placed : texts) WriteString(screen, placed.Column, placed.Row, attr, ShownPart(placed.Text));
  Changed(screen);
}

void ClearArea(Screen& screen, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
               std::uint8_t foreground, std::uint8_t background) {
  ClearRectangle(screen, left, top, right, bottom, MakeAttr(foreground, background));
  Changed(screen);
}

void DrawBox(Screen& screen, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
             std::uint8_t foreground, std::uint8_t background, std::uint16_t style) {
  DrawFrame(screen, left, top, right, bottom, MakeAttr(foreground, background), style);
  Changed(screen);
}

void DrawPanel(Screen& screen, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
               std::uint8_t foreground, std::uint8_t background, std::uint16_t style) {
  TextAttr attr = MakeAttr(foreground, background);
  DrawFrame(screen, left, top, right, bottom, attr, style);
  // The fill is inset by one cell on each side so that it does not overwrite the frame just drawn.
  ClearRectangle(screen, static_cast<std::int16_t>(left + 1), static_cast<std::int16_t>(top + 1),
                 static_cast<std::int16_t>(right - 1), static_cast<std::int16_t>(bottom - 1), attr);
  Changed(screen);
}

void SaveArea(Screen& screen, std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
              SavedCells& buffer) {
  std::uint8_t width = Low8(right - left + 1);
  if (top > bottom) {
    buffer.clear();
    return;
  }
  // Ten columns by three rows take 60 bytes. The buffer holds no dimensions, so the caller must
  // remember the rectangle.
  buffer.resize(std::size_t{width} * (bottom - top + 1u) * 2u);
  auto& bytes = screen.Cells.Bytes;
  std::size_t index = 0;
  // The counter is wider than bottom, because an 8-bit one could never pass 255 and the loop would
  // not end.
  for (std::uint32_t row = top; row <= bottom; ++row) {
    std::uint16_t offset = CellOffset(left, Low8(static_cast<std::int32_t>(row)));
    for (std::uint8_t cell = 0; cell < width; ++cell) {
      buffer[index++] = bytes[offset];
      buffer[index++] = bytes[offset + 1u];
      offset = NextCell(offset);
    }
  }
}

// Puts back no more cells than the buffer holds, so a buffer saved from a smaller
// rectangle cannot be read past its end.
void RestoreArea(Screen& screen, std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                 const SavedCells& buffer) {
  // The width must equal the one used in SaveArea, or the saved rows are put back shifted against
  // each other.
  std::uint8_t width = Low8(right - left + 1);
  if (top > bottom) return;
  auto& bytes = screen.Cells.Bytes;
  std::size_t index = 0;
  for (std::uint32_t row = top; row <= bottom; ++row) {
    std::uint16_t offset = CellOffset(left, Low8(static_cast<std::int32_t>(row)));
    for (std::uint8_t cell = 0; cell < width && index + 1 < buffer.size(); ++cell) {
      bytes[offset] = buffer[index++];
      bytes[offset + 1u] = buffer[index++];
      offset = NextCell(offset);
    }
  }
  Changed(screen);
}

void SetCursorPos(Screen& screen, std::uint8_t column, std::uint8_t row) {
  // A position off the visible screen is ignored: the cursor stays where it was and the display is
  // not told.
  if (column < 1 || column > kScreenColumns || row < 1 || row > screen.ScreenRows) return;
  screen.Cursor.Column = column;
  screen.Cursor.Row = row;
  Changed(screen);
}

void GetCursor(Screen& screen, std::uint8_t& column, std::uint8_t& row, std::uint8_t& startLine,
               std::uint8_t& endLine) {
  column = screen.Cursor.Column;
  row = screen.Cursor.Row;
  // Only the low four bits are reported, while SetCursorShape stores the whole byte: a start line
  // set as 0x20 reads back as 0.
  startLine = screen.Cursor.StartLine & 0x0F;
  endLine = screen.Cursor.EndLine & 0x0F;
}

void SetCursorShape(Screen& screen, std::uint8_t startLine, std::uint8_t endLine) {
  screen.Cursor.StartLine = startLine;
  screen.Cursor.EndLine = endLine;
  Changed(screen);
}

void InsertCursor(Screen& screen) {
  ApplyShape(screen, screen.Video.MonochromeDisplay ? kInsertShapeMono : kInsertShapeColour);
}

void OverwriteCursor(Screen& screen) {
  ApplyShape(screen, screen.Video.MonochromeDisplay ? kOverwriteShapeMono : kOverwriteShapeColour);
}

// The result is a view into the caller's text, so it is valid only as long as that text is.
std::string_view ShownPart(std::string_view text) { return text.substr(0, std::min(text.size(), kLineTextLength)); }

void ClearScreen(Screen& screen) {
  // Clears just the rows in ScreenRows; cell memory below them keeps its content.
  ClearRectangle(screen, 1, 1, kScreenColumns, screen.ScreenRows, kClearedAttr);
  screen.Cursor.Column = 1;
  screen.Cursor.Row = 1;
  screen.Device->Cleared();
  Changed(screen);
}

void FlushScreen(Screen& screen) { screen.Device->Flush(screen.Cells, screen.Cursor); }

void Beep(Screen& screen) { screen.Device->Beep(); }

}  // namespace korvalt
