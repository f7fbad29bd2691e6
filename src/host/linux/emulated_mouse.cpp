/*
 * Turns terminal mouse events into the state that a polling program asks for. Report updates
 * position, held buttons and press counts; PositionAndButtons and PressCount first run the
 * takeArrivedInput_ callback, if set, then read that state and clear what they have handed out. A
 * separate scope object switches the terminal's reports on and off.
 */
#include "host/linux/emulated_mouse.h"

#include <termios.h>

#include <algorithm>
#include <string_view>

namespace korvalt {

namespace {

constexpr std::string_view kReportingOn = "\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kReportingOff = "\x1b[?1006l\x1b[?1003l";

// Bit 0 for the left button, bit 1 for the right; the middle one is not used.
std::uint16_t ButtonBit(int terminalButton) {
  if (terminalButton == 0) return 1;
  if (terminalButton == 2) return 2;
  return 0;
}

}  // namespace

bool EmulatedMouse::Reset() {
  // buttonsDown_ and lastCell_ stay, so a held button still reads as down and the next motion
  // counts from the last reported cell.
  x_ = kWidth / 2;
  y_ = kHeight / 2;
  pressedSinceAsk_ = 0;
  presses_ = {};
  return true;
}

MouseReport EmulatedMouse::PositionAndButtons() {
  TakeArrivedInput();
  MouseReport report;
  report.Buttons = static_cast<std::uint16_t>(buttonsDown_ | pressedSinceAsk_);
  report.X = static_cast<std::uint16_t>(x_);
  report.Y = static_cast<std::uint16_t>(y_);
  pressedSinceAsk_ = 0;
  return report;
}

void EmulatedMouse::SetPosition(std::uint16_t x, std::uint16_t y) {
  x_ = std::min<int>(x, kWidth - 1);
  y_ = std::min<int>(y, kHeight - 1);
}

std::uint16_t EmulatedMouse::PressCount(std::uint16_t button) {
  TakeArrivedInput();
  if (button >= presses_.size()) return 0;
  std::uint16_t count = presses_[button];
  presses_[button] = 0;
  return count;
}

void EmulatedMouse::Report(const TerminalMouseEvent& event) {
  // The first event only records its cell, as there is nothing to measure from.
  if (lastCell_) Move(event.Column - lastCell_->first, event.Row - lastCell_->second);
  lastCell_ = {event.Column, event.Row};
  std::uint16_t bit = ButtonBit(event.Button);
  if (event.What == TerminalMouseEvent::Kind::Press && bit != 0) {
    buttonsDown_ |= bit;
    pressedSinceAsk_ |= bit;
    std::uint16_t& count = presses_[bit == 1 ? 0 : 1];
    // Stops at the maximum, as wrapping would turn it into 0 presses.
    if (count < UINT16_MAX) ++count;
  } else if (event.What == TerminalMouseEvent::Kind::Release) {
    // A negative button releases both; a middle release has bit 0 and changes nothing.
    buttonsDown_ = event.Button < 0 ? 0 : static_cast<std::uint16_t>(buttonsDown_ & ~bit);
  }
}

void EmulatedMouse::TakeArrivedInput() {
  if (takeArrivedInput_) takeArrivedInput_();
}

void EmulatedMouse::Move(int cellsRight, int cellsDown) {
  // Motion past an edge is dropped: at 8 pixels a cell, 636 goes right to 639, then back left to
  // 631.
  x_ = std::clamp(x_ + cellsRight * kPixelsPerCell, 0, kWidth - 1);
  y_ = std::clamp(y_ + cellsDown * kPixelsPerCell, 0, kHeight - 1);
}

TerminalMouseReporting::TerminalMouseReporting(int outputFd, int inputFd, TerminalRestore& restore)
    : outputFd_(outputFd), inputFd_(inputFd), restore_(restore) {
  WriteToTerminal(outputFd_, kReportingOn);
  restore_.OutputFd = outputFd_;
  restore_.MouseBytes = kReportingOff;
  PublishTerminalRestore(restore_);
}

TerminalMouseReporting::~TerminalMouseReporting() {
  WriteToTerminal(outputFd_, kReportingOff);
  // The off sequence must be out before the flush, or later reports could still arrive after it.
  tcdrain(outputFd_);
  tcflush(inputFd_, TCIFLUSH);
  restore_.MouseBytes.clear();
  PublishTerminalRestore(restore_);
}

}  // namespace korvalt
