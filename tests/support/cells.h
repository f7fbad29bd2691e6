// Cells of the 80-column text page in a CellMemory: a character byte, then its
// attribute, row after row; columns and rows count from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/display.h"

namespace korvalt {

constexpr std::size_t CellOffset(int column, int row) {
  return static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
}

inline void PutCell(CellMemory& cells, int column, int row, std::uint8_t character, std::uint8_t attr) {
  cells.Bytes[CellOffset(column, row)] = character;
  cells.Bytes[CellOffset(column, row) + 1] = attr;
}

inline void PutText(CellMemory& cells, int column, int row, std::string_view text, std::uint8_t attr) {
  for (char c : text) PutCell(cells, column++, row, static_cast<std::uint8_t>(c), attr);
}

}  // namespace korvalt
