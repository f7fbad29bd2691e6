/*
 * Turns mouse events from a terminal into the polled state of a mouse driver: a pixel position,
 * the buttons held and a press count per button. Report feeds the events in, while
 * PositionAndButtons and PressCount first run the input hook, if one is set, so that input already
 * waiting can still count in the answer. TerminalMouseReporting switches the terminal's reports on
 * for its own lifetime and publishes the bytes that switch them off again.
 */
#include "platform/emulated_mouse.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace korvalt {

namespace {

constexpr std::string_view ReportingOn = "\x1b[?1003h\x1b[?1006h";
constexpr std::string_view ReportingOff = "\x1b[?1006l\x1b[?1003l";

// Bit 0 for the left button, bit 1 for the right; the middle one is not used.
std::uint16_t ButtonBit(int terminalButton) {
  if (terminalButton == 0) return 1;
  if (terminalButton == 2) return 2;
  return 0;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

bool EmulatedMouse::Reset() {
  x_ = Width / 2;
  y_ = Height / 2;
  pressedSinceAsk_ = 0;
  presses_ = {};
  return true;
}

MouseReport EmulatedMouse::PositionAndButtons() {
  TakeArrivedInput();
  MouseReport report;
  // A click pressed and released between two polls has already left buttonsDown_; pressedSinceAsk_
  // still shows it, once.
  report.Buttons = static_cast<std::uint16_t>(buttonsDown_ | pressedSinceAsk_);
  report.X = static_cast<std::uint16_t>(x_);
  report.Y = static_cast<std::uint16_t>(y_);
  pressedSinceAsk_ = 0;
  return report;
}

void EmulatedMouse::SetPosition(std::uint16_t x, std::uint16_t y) {
  x_ = std::min<int>(x, Width - 1);
  y_ = std::min<int>(y, Height - 1);
}

std::uint16_t EmulatedMouse::PressCount(std::uint16_t button) {
  TakeArrivedInput();
  if (button >= presses_.size()) return 0;
  std::uint16_t count = presses_[button];
  presses_[button] = 0;
  return count;
}

void EmulatedMouse::Report(const TerminalMouseEvent& event) {
  // Only the difference between cells counts, so the first event moves nothing and a position
  // given to SetPosition stays the base: two cells to the right add 2 * PixelsPerCell to x_.
  if (lastCell_) Move(event.Column - lastCell_->first, event.Row - lastCell_->second);
  lastCell_ = {event.Column, event.Row};
  std::uint16_t bit = ButtonBit(event.Button);
  if (event.What == TerminalMouseEvent::Kind::Press && bit != 0) {
    buttonsDown_ |= bit;
    pressedSinceAsk_ |= bit;
    std::uint16_t& count = presses_[bit == 1 ? 0 : 1];
    if (count < UINT16_MAX) ++count;
  } else if (event.What == TerminalMouseEvent::Kind::Release) {
    // A negative Button does not say which button was let go, so all of them count as released.
    buttonsDown_ = event.Button < 0 ? 0 : static_cast<std::uint16_t>(buttonsDown_ & ~bit);
  }
}

void EmulatedMouse::TakeArrivedInput() {
  if (takeArrivedInput_) takeArrivedInput_();
}

void EmulatedMouse::Move(int cellsRight, int cellsDown) {
  x_ = std::clamp(x_ + cellsRight * PixelsPerCell, 0, Width - 1);
  y_ = std::clamp(y_ + cellsDown * PixelsPerCell, 0, Height - 1);
}

TerminalMouseReporting::TerminalMouseReporting(int fd, TerminalRestore& restore) : fd_(fd), restore_(restore) {
  WriteAll(fd_, ReportingOn);
  restore_.OutputFd = fd_;
  restore_.MouseBytes = ReportingOff;
  PublishTerminalRestore(restore_);
}

TerminalMouseReporting::~TerminalMouseReporting() {
  WriteAll(fd_, ReportingOff);
  restore_.MouseBytes.clear();
  PublishTerminalRestore(restore_);
}

}  // namespace korvalt
