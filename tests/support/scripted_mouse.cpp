/*
 * A position ask applies the front step before it answers, so the report already holds that step;
 * presses add up until PressCount takes them.
 */
#include "support/scripted_mouse.h"

namespace korvalt {

bool ScriptedMouse::Reset() {
  ++Calls;
  return Installed;
}

MouseReport ScriptedMouse::PositionAndButtons() {
  ++Calls;
  if (!Steps.empty()) {
    const MouseStep& step = Steps.front();
    // The sum wraps at 16 bits: X 0 with Dx -1 gives 65535.
    State.X = static_cast<std::uint16_t>(State.X + step.Dx);
    State.Y = static_cast<std::uint16_t>(State.Y + step.Dy);
    State.Buttons = step.Buttons;
    Presses[0] = static_cast<std::uint16_t>(Presses[0] + step.LeftPresses);
    Presses[1] = static_cast<std::uint16_t>(Presses[1] + step.RightPresses);
    // step refers into the deque, so this pop must come last.
    Steps.pop_front();
  }
  return State;
}

void ScriptedMouse::SetPosition(std::uint16_t x, std::uint16_t y) {
  ++Calls;
  State.X = x;
  State.Y = y;
}

std::uint16_t ScriptedMouse::PressCount(std::uint16_t button) {
  ++Calls;
  ++PressAsks;
  if (button > 1) return 0;
  std::uint16_t count = Presses[button];
  Presses[button] = 0;
  return count;
}

}  // namespace korvalt
