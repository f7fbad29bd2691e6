#include "console/keyboard.h"

#include <array>

namespace korvalt {

namespace {

constexpr std::int16_t CentreColumn = 40;
constexpr std::int16_t CentreRow = 13;
constexpr std::int16_t RowSlack = 1;
constexpr std::uint16_t PixelsPerCell = 8;
constexpr unsigned ClickWaitMilliseconds = 200;
constexpr unsigned PollMilliseconds = 10;

// The extended keys that give a code: scan codes First..Last become KeyCode
// s + Offset. Every scan code not listed is dropped.
struct ScanCodeRange {
  std::uint8_t First;
  std::uint8_t Last;
  std::uint8_t Offset;
};

constexpr std::array<ScanCodeRange, 10> ExtendedKeys{{
    {15, 15, 128},    // Shift-Tab
    {16, 25, 128},    // Alt-Q..P
    {30, 38, 128},    // Alt-A..L
    {44, 50, 128},    // Alt-Z..M
    {59, 68, 128},    // F1..F10
    {71, 73, 128},    // Home, Up, PgUp
    {75, 75, 128},    // Left
    {77, 77, 128},    // Right
    {79, 127, 128},   // End..Del, Shift/Ctrl/Alt-F1..F10, Ctrl keys, Alt-1..8
    {128, 140, 6},    // Alt-9..Alt-equals, Ctrl-PgUp, F11, F12 and their variants
}};

// True with the mapped code in key when the scan code is one of the extended keys.
bool MapScanCode(std::uint8_t scanCode, KeyCode& key) {
  for (const ScanCodeRange& range : ExtendedKeys) {
    if (scanCode >= range.First && scanCode <= range.Last) {
      key = static_cast<KeyCode>(scanCode + range.Offset);
      return true;
    }
  }
  return false;
}

// A held button gives its code once the click wait is over and the presses that
// came with it are forgotten.
void TakeClick(KeyReader& reader, std::uint16_t button) {
  reader.Time->Delay(ClickWaitMilliseconds);
  while (MouseButtonPressed(reader, button)) {
  }
}

// One look at the mouse; true with key set when it gives a code.
bool PollMouse(KeyReader& reader, KeyCode& key) {
  std::uint8_t buttons = 0;
  std::int16_t column = 0;
  std::int16_t row = 0;
  ReadMouse(reader, buttons, column, row);
  bool haveKey = false;
  if (buttons == 1) {
    key = KeyMouseLeftButton;
    haveKey = true;
    TakeClick(reader, 0);
  } else if (buttons == 2) {
    key = KeyMouseRightButton;
    haveKey = true;
    TakeClick(reader, 1);
  }
  if (row - CentreRow > RowSlack) {
    key = KeyMouseDown;
  } else if (CentreRow - row > RowSlack) {
    key = KeyMouseUp;
  } else if (column - CentreColumn > reader.MouseColumnSlack) {
    key = KeyMouseRight;
  } else if (CentreColumn - column > reader.MouseColumnSlack) {
    key = KeyMouseLeft;
  } else {
    return haveKey;
  }
  return true;
}

// Reads keys until one gives a code; extended keys outside the mapping are dropped.
KeyCode ReadMappedKey(KeySource& keys) {
  for (;;) {
    KeyCode key = keys.ReadKey();
    if (key != 0) return key;
    if (MapScanCode(keys.ReadKey(), key)) return key;
  }
}

}  // namespace

void InitKeyboard(KeyReader& reader) {
  reader.MousePresent = DetectMouse(reader);
  if (reader.MousePresent) reader.MouseColumnSlack = 1;
  reader.IdleHook = nullptr;
  reader.AfterKeyHook = nullptr;
}

KeyCode GetKey(KeyReader& reader) {
  KeyCode key = 0;
  bool haveKey = false;
  if (reader.MousePresent) PlaceMouse(reader, CentreColumn, CentreRow);
  if (reader.BeforeWait) reader.BeforeWait();
  for (;;) {
    if (reader.IdleHook) reader.IdleHook();
    if (reader.MousePresent) haveKey = PollMouse(reader, key);
    if (haveKey || reader.Keys->KeyWaiting()) break;
    reader.Keys->WaitForInput(PollMilliseconds);
  }
  if (!haveKey) key = ReadMappedKey(*reader.Keys);
  if (reader.AfterKeyHook) reader.AfterKeyHook(key);
  return key;
}

bool DetectMouse(KeyReader& reader) { return reader.Mouse != nullptr && reader.Mouse->Reset(); }

void ReadMouse(KeyReader& reader, std::uint8_t& buttons, std::int16_t& column, std::int16_t& row) {
  MouseReport report = reader.Mouse->PositionAndButtons();
  buttons = static_cast<std::uint8_t>(report.Buttons & 3);
  column = static_cast<std::int16_t>(report.X / PixelsPerCell);
  row = static_cast<std::int16_t>(report.Y / PixelsPerCell);
}

void PlaceMouse(KeyReader& reader, std::int16_t column, std::int16_t row) {
  reader.Mouse->SetPosition(static_cast<std::uint16_t>(column * PixelsPerCell - 1),
                            static_cast<std::uint16_t>(row * PixelsPerCell - 1));
}

bool MouseButtonPressed(KeyReader& reader, std::uint16_t button) { return reader.Mouse->PressCount(button) > 0; }

}  // namespace korvalt
