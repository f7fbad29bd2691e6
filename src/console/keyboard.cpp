#include "console/keyboard.h"

#include <array>

namespace korvalt {

namespace {

constexpr std::int16_t kCentreColumn = 40;
constexpr std::int16_t kCentreRow = 13;
constexpr std::int16_t kRowSlack = 1;
constexpr unsigned kClickWaitMilliseconds = 200;
constexpr unsigned kPollMilliseconds = 10;

// The scan codes that give a code, looked up once.
constexpr auto kKnownScanCodes = [] {
  std::array<bool, 256> known{};
  for (std::size_t scan = 0; scan < known.size(); ++scan)
    known[scan] = IsKnownScanCode(static_cast<std::uint8_t>(scan));
  return known;
}();

// True with the mapped code in key when the scan code is one of the table's keys.
bool MapScanCode(std::uint8_t scanCode, KeyCode& key) {
  if (!kKnownScanCodes[scanCode]) return false;
  key = KeyCodeOf(scanCode);
  return true;
}

// A held button gives its code once the click wait is over and the presses that
// came with it are forgotten.
void TakeClick(KeyReader& reader, std::uint16_t button) {
  reader.Time->Delay(kClickWaitMilliseconds);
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
  if (row - kCentreRow > kRowSlack) {
    key = KeyMouseDown;
  } else if (kCentreRow - row > kRowSlack) {
    key = KeyMouseUp;
  } else if (column - kCentreColumn > reader.MouseColumnSlack) {
    key = KeyMouseRight;
  } else if (kCentreColumn - column > reader.MouseColumnSlack) {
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
  if (reader.MousePresent) PlaceMouse(reader, kCentreColumn, kCentreRow);
  if (reader.BeforeWait) reader.BeforeWait();
  for (;;) {
    if (reader.IdleHook) reader.IdleHook();
    if (reader.MousePresent) haveKey = PollMouse(reader, key);
    if (haveKey || reader.Keys->KeyWaiting()) break;
    reader.Keys->WaitForInput(kPollMilliseconds);
  }
  if (!haveKey) key = ReadMappedKey(*reader.Keys);
  if (reader.AfterKeyHook) reader.AfterKeyHook(key);
  return key;
}

bool DetectMouse(KeyReader& reader) { return reader.Mouse != nullptr && reader.Mouse->Reset(); }

void ReadMouse(KeyReader& reader, std::uint8_t& buttons, std::int16_t& column, std::int16_t& row) {
  MouseReport report = reader.Mouse->PositionAndButtons();
  buttons = static_cast<std::uint8_t>(report.Buttons & 3);
  column = static_cast<std::int16_t>(report.X / kPixelsPerCell);
  row = static_cast<std::int16_t>(report.Y / kPixelsPerCell);
}

void PlaceMouse(KeyReader& reader, std::int16_t column, std::int16_t row) {
  reader.Mouse->SetPosition(static_cast<std::uint16_t>(column * kPixelsPerCell - 1),
                            static_cast<std::uint16_t>(row * kPixelsPerCell - 1));
}

bool MouseButtonPressed(KeyReader& reader, std::uint16_t button) { return reader.Mouse->PressCount(button) > 0; }

}  // namespace korvalt
