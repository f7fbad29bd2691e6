// The key reader: one 8-bit KeyCode for a key, an extended key or a mouse event.
// Extended keys (those of the key table) and mouse events are folded into 128..255.
#pragma once

#include <cstdint>
#include <functional>

#include "host/clock.h"
#include "host/key_source.h"
#include "host/mouse_driver.h"
#include "keys/pc_keys.h"

namespace korvalt {

constexpr KeyCode KeyBackspace = 8;
constexpr KeyCode KeyEnter = 13;
constexpr KeyCode KeyEsc = 27;
constexpr KeyCode KeyMouseUp = 128;
constexpr KeyCode KeyMouseDown = 129;
constexpr KeyCode KeyMouseLeft = 130;
constexpr KeyCode KeyMouseRight = 131;
constexpr KeyCode KeyMouseRightButton = 132;
constexpr KeyCode KeyMouseLeftButton = 133;
constexpr KeyCode KeyShiftTab = KeyCodeOf(KeyNamed("Shift-Tab").Scan.Plain);
constexpr KeyCode KeyAltD = KeyCodeOf(KeyNamed("D").Scan.Alt);
constexpr KeyCode KeyF1 = KeyCodeOf(KeyNamed("F1").Scan.Plain);
constexpr KeyCode KeyF10 = KeyCodeOf(KeyNamed("F10").Scan.Plain);
constexpr KeyCode KeyHome = KeyCodeOf(KeyNamed("Home").Scan.Plain);
constexpr KeyCode KeyUp = KeyCodeOf(KeyNamed("Up").Scan.Plain);
constexpr KeyCode KeyPgUp = KeyCodeOf(KeyNamed("PgUp").Scan.Plain);
constexpr KeyCode KeyLeft = KeyCodeOf(KeyNamed("Left").Scan.Plain);
constexpr KeyCode KeyRight = KeyCodeOf(KeyNamed("Right").Scan.Plain);
constexpr KeyCode KeyEnd = KeyCodeOf(KeyNamed("End").Scan.Plain);
constexpr KeyCode KeyDown = KeyCodeOf(KeyNamed("Down").Scan.Plain);
constexpr KeyCode KeyPgDn = KeyCodeOf(KeyNamed("PgDn").Scan.Plain);
constexpr KeyCode KeyIns = KeyCodeOf(KeyNamed("Ins").Scan.Plain);
constexpr KeyCode KeyDel = KeyCodeOf(KeyNamed("Del").Scan.Plain);

// The reader's settings and the devices it reads. The devices are wired by the
// caller (Time is needed only with a mouse); the settings are set once by
// InitKeyboard. An empty hook does nothing.
struct KeyReader {
  KeySource* Keys = nullptr;
  MouseDriver* Mouse = nullptr;  // null: no mouse driver installed, never called
  Clock* Time = nullptr;         // the 200 ms click wait
  // Called once by each GetKey before it waits, so that what was drawn is shown.
  std::function<void()> BeforeWait;

  bool MousePresent = false;
  std::int16_t MouseColumnSlack = 0;
  std::function<void()> IdleHook;              // every poll while waiting
  std::function<void(KeyCode&)> AfterKeyHook;  // may replace the code returned
};

void InitKeyboard(KeyReader& reader);
KeyCode GetKey(KeyReader& reader);
bool DetectMouse(KeyReader& reader);
// Button state 0..3 and the 0-based cell under the pointer.
void ReadMouse(KeyReader& reader, std::uint8_t& buttons, std::int16_t& column, std::int16_t& row);
void PlaceMouse(KeyReader& reader, std::int16_t column, std::int16_t row);
bool MouseButtonPressed(KeyReader& reader, std::uint16_t button);

}  // namespace korvalt
