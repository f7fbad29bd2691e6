// A display for tests: reports the video mode and rows it is given, counts what
// the screen layer tells it, and keeps the cells last flushed.
#pragma once

#include <cstdint>
#include <string>

#include "host/display.h"
#include "support/cells.h"

namespace korvalt {

class FakeDisplay final : public Display {
 public:
  bool MonochromeMode() override { return Monochrome; }
  bool HasEgaOrBetter() override { return EgaOrBetter; }
  std::uint8_t WindowRows() override { return Rows; }
  void Changed(const CellMemory&, const CursorState&) override { ++Changes; }
  void Flush(const CellMemory& cells, const CursorState&) override {
    ++Flushes;
    Shown = cells;
  }
  void Cleared() override { ++Clears; }
  void Beep() override { ++Beeps; }

  // Characters of row (1-based) from column, count cells, as last flushed; and
  // the attribute of one cell.
  std::string Text(int row, int column, int count) const {
    std::string text;
    for (int c = 0; c < count; ++c) text += static_cast<char>(Shown.Bytes[CellOffset(column + c, row)]);
    return text;
  }
  std::uint8_t Attr(int row, int column) const { return Shown.Bytes[CellOffset(column, row) + 1]; }

  bool Monochrome = false;
  bool EgaOrBetter = true;
  std::uint8_t Rows = kScreenRows;
  int Changes = 0;
  int Flushes = 0;
  int Clears = 0;
  int Beeps = 0;
  CellMemory Shown;
};

}  // namespace korvalt
