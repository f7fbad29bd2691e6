// The screen layer: text written straight into the cell memory (character and
// attribute per cell), boxes, saved areas and the cursor.
// Positions are 1-based; nothing clips except where noted, and every offset wraps
// inside the 64 KiB cell memory.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/display.h"

namespace korvalt {

using TextAttr = std::uint8_t;

struct VideoState {
  bool MonochromeDisplay = false;
  // The retrace protocol is for a colour adapter that shows snow; no back end of
  // this host has one, so it stays off.
  bool SnowSafe = false;
};

struct Screen {
  Display* Device = nullptr;  // where the cells are shown; must be set before use
  VideoState Video;
  std::uint8_t ScreenRows = kScreenRows;
  CellMemory Cells;
  CursorState Cursor;
};

// A text and the cell where it starts.
struct PlacedText {
  std::uint8_t Column;
  std::uint8_t Row;
  std::string_view Text;
};

// Cells of a saved rectangle, row after row, two bytes (character, attribute) each.
using SavedCells = std::vector<std::uint8_t>;

void DetectAdapter(Screen& screen);
void InitScreenState(Screen& screen);
TextAttr MakeAttr(std::uint8_t foreground, std::uint8_t background);
void PutString(Screen& screen, std::uint8_t column, std::uint8_t row, TextAttr attr, std::string_view text);
void PutChars(Screen& screen, std::uint8_t column, std::uint8_t row, std::string_view text);
void PutAttrs(Screen& screen, std::uint8_t column, std::uint8_t row, TextAttr attr, std::uint16_t count);
void ShowText(Screen& screen, std::uint8_t column, std::uint8_t row, std::uint8_t foreground, std::uint8_t background,
              std::string_view text);
// ShowText of each text in turn, the display told once: for a few fields drawn
// again and again.
void ShowTexts(Screen& screen, std::uint8_t foreground, std::uint8_t background, std::span<const PlacedText> texts);
void ClearArea(Screen& screen, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
               std::uint8_t foreground, std::uint8_t background);
void DrawBox(Screen& screen, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
             std::uint8_t foreground, std::uint8_t background, std::uint16_t style);
void DrawPanel(Screen& screen, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
               std::uint8_t foreground, std::uint8_t background, std::uint16_t style);
void SaveArea(Screen& screen, std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
              SavedCells& buffer);
void RestoreArea(Screen& screen, std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                 const SavedCells& buffer);
void SetCursorPos(Screen& screen, std::uint8_t column, std::uint8_t row);
void GetCursor(Screen& screen, std::uint8_t& column, std::uint8_t& row, std::uint8_t& startLine, std::uint8_t& endLine);
void SetCursorShape(Screen& screen, std::uint8_t startLine, std::uint8_t endLine);
void InsertCursor(Screen& screen);
void OverwriteCursor(Screen& screen);
// The part of text that ShowText writes: its first 80 characters.
std::string_view ShownPart(std::string_view text);
// The console's clear-screen service: every visible cell a blank in attribute 7,
// the cursor home.
void ClearScreen(Screen& screen);
// Shows what was drawn now (the display flushes on its own otherwise).
void FlushScreen(Screen& screen);
// A short tone.
void Beep(Screen& screen);

}  // namespace korvalt
