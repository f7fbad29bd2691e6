// Where the text screen is shown. The screen layer (console/screen.h) owns the cell
// memory and the cursor; a Display shows them: on a terminal (the terminal back
// end) or nowhere (HeadlessDisplay, for cron, pipes and tests).
#pragma once

#include <array>
#include <cstdint>

namespace korvalt {

// Cells in a row of the text screen.
constexpr int kScreenColumns = 80;
// Text rows of the console window.
constexpr int kScreenRows = 25;
// The attribute of a cleared cell: light grey on black.
constexpr std::uint8_t kClearedAttr = 7;

// 64 KiB of cell memory as in a real-mode segment: character then attribute for
// each cell, 80 cells (160 bytes) a row. Offsets wrap at 16 bits, so no position
// can address anything outside it. The visible part is the first 80 x rows cells.
struct CellMemory {
  static constexpr std::uint32_t kSize = 65536;
  std::array<std::uint8_t, kSize> Bytes{};
};

// The display's cursor: 1-based position and the shape's start and end scan lines.
// A start line with bit 5 set hides the cursor.
struct CursorState {
  std::uint8_t Column = 1;
  std::uint8_t Row = 1;
  std::uint8_t StartLine = 6;
  std::uint8_t EndLine = 7;
};

class Display {
 public:
  virtual ~Display() = default;
  // The current video mode is the monochrome text mode (mode 7).
  virtual bool MonochromeMode() = 0;
  // The adapter answers the EGA-or-better probes (no snow on access).
  virtual bool HasEgaOrBetter() = 0;
  // Text rows of the console window (kScreenRows).
  virtual std::uint8_t WindowRows() = 0;
  // Cells or cursor changed; the back end shows them when it sees fit (throttled).
  virtual void Changed(const CellMemory& cells, const CursorState& cursor) = 0;
  // Show the current cells and cursor now: before every wait for a key, at exit.
  virtual void Flush(const CellMemory& cells, const CursorState& cursor) = 0;
  // The console's clear-screen service has blanked the visible cells.
  virtual void Cleared() = 0;
  // A short audible signal (the terminal bell).
  virtual void Beep() = 0;
};

// Shows nothing: the cell memory is all there is. Counts beeps for tests.
class HeadlessDisplay final : public Display {
 public:
  bool MonochromeMode() override { return false; }
  bool HasEgaOrBetter() override { return true; }
  std::uint8_t WindowRows() override { return kScreenRows; }
  void Changed(const CellMemory&, const CursorState&) override {}
  void Flush(const CellMemory&, const CursorState&) override {}
  void Cleared() override {}
  void Beep() override { ++Beeps; }

  int Beeps = 0;
};

}  // namespace korvalt
