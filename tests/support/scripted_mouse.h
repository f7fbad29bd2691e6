// A mouse driver for tests: a pointer in pixels, buttons and press counts that a
// test sets by hand, or queues as steps taken one per position ask (so a step can
// follow the reader's centring). Counts every call, also the reset.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "host/mouse_driver.h"

namespace korvalt {

// One change the user makes between two position asks.
struct MouseStep {
  std::int16_t Dx = 0;  // pixels
  std::int16_t Dy = 0;
  std::uint16_t Buttons = 0;  // held from now on (bit 0 left, bit 1 right)
  std::uint16_t LeftPresses = 0;
  std::uint16_t RightPresses = 0;
};

class ScriptedMouse final : public MouseDriver {
 public:
  bool Reset() override;
  MouseReport PositionAndButtons() override;
  void SetPosition(std::uint16_t x, std::uint16_t y) override;
  std::uint16_t PressCount(std::uint16_t button) override;

  bool Installed = true;  // what Reset answers
  MouseReport State;
  std::array<std::uint16_t, 2> Presses{};
  std::deque<MouseStep> Steps;
  unsigned Calls = 0;
  unsigned PressAsks = 0;
};

}  // namespace korvalt
