// The mouse driver (interrupt 33h) as the key reader uses it: positions in pixels,
// 8 pixels to a text cell. No driver at all is a null MouseDriver pointer.
#pragma once

#include <cstdint>

namespace korvalt {

// Pixels to a text cell, across and down, in the driver's positions.
constexpr int kPixelsPerCell = 8;

struct MouseReport {
  std::uint16_t Buttons = 0;  // bit 0 left, bit 1 right
  std::uint16_t X = 0;        // pixels
  std::uint16_t Y = 0;
};

class MouseDriver {
 public:
  virtual ~MouseDriver() = default;
  // Function 00h: resets the driver; true when one is installed.
  virtual bool Reset() = 0;
  // Function 03h: position and buttons.
  virtual MouseReport PositionAndButtons() = 0;
  // Function 04h: puts the pointer at a pixel position.
  virtual void SetPosition(std::uint16_t x, std::uint16_t y) = 0;
  // Function 05h: presses of button (0 left, 1 right) since the last ask; resets it.
  virtual std::uint16_t PressCount(std::uint16_t button) = 0;
};

}  // namespace korvalt
