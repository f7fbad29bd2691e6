// The key reader: one 8-bit KeyCode for a key, an extended key or a mouse event.
// Extended keys and mouse events are folded into 128..255 by a fixed mapping.
#pragma once

#include <cstdint>
#include <functional>

#include "host/clock.h"
#include "host/key_source.h"
#include "host/mouse_driver.h"

namespace korvalt {

using KeyCode = std::uint8_t;

constexpr KeyCode KeyBackspace = 8;
constexpr KeyCode KeyTab = 9;
constexpr KeyCode KeyEnter = 13;
constexpr KeyCode KeyEsc = 27;
constexpr KeyCode KeyMouseUp = 128;
constexpr KeyCode KeyMouseDown = 129;
constexpr KeyCode KeyMouseLeft = 130;
constexpr KeyCode KeyMouseRight = 131;
constexpr KeyCode KeyMouseRightButton = 132;
constexpr KeyCode KeyMouseLeftButton = 133;
constexpr KeyCode KeyShiftTab = 143;
constexpr KeyCode KeyAltD = 160;
constexpr KeyCode KeyF1 = 187;
constexpr KeyCode KeyF10 = 196;
constexpr KeyCode KeyHome = 199;
constexpr KeyCode KeyUp = 200;
constexpr KeyCode KeyPgUp = 201;
constexpr KeyCode KeyLeft = 203;
constexpr KeyCode KeyRight = 205;
constexpr KeyCode KeyEnd = 207;
constexpr KeyCode KeyDown = 208;
constexpr KeyCode KeyPgDn = 209;
constexpr KeyCode KeyIns = 210;
constexpr KeyCode KeyDel = 211;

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
  std::function<void()> IdleHook;                // every poll while waiting
  std::function<void(KeyCode&)> AfterKeyHook;    // may replace the code returned
};

void InitKeyboard(KeyReader& reader);
KeyCode GetKey(KeyReader& reader);
bool DetectMouse(KeyReader& reader);
// Button state 0..3 and the 0-based cell under the pointer.
void ReadMouse(KeyReader& reader, std::uint8_t& buttons, std::int16_t& column, std::int16_t& row);
void PlaceMouse(KeyReader& reader, std::int16_t column, std::int16_t row);
bool MouseButtonPressed(KeyReader& reader, std::uint16_t button);

}  // namespace korvalt
