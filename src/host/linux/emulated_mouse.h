// A mouse driver of the program's own, fed by the terminal's mouse reports. It
// keeps its own pointer, which the program may place anywhere; real pointer motion
// moves it cell by cell, by the difference to the last reported cell. Positions are
// pixels, 8 to a cell, on a 640 x 200 screen as the PC driver has it in text mode.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "host/linux/key_decoder.h"
#include "host/linux/terminal_restore.h"
#include "host/mouse_driver.h"

namespace korvalt {

class EmulatedMouse final : public MouseDriver {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 200;

  // takeArrivedInput (may be empty) has the reports that have arrived handed in
  // before each answer, so that an answer is never behind the terminal.
  explicit EmulatedMouse(std::function<void()> takeArrivedInput = {})
      : takeArrivedInput_(std::move(takeArrivedInput)) {}

  bool Reset() override;
  // A button counts as down when it is, or when it was pressed since the last ask
  // (a click that came and went between two looks is not lost).
  MouseReport PositionAndButtons() override;
  void SetPosition(std::uint16_t x, std::uint16_t y) override;
  std::uint16_t PressCount(std::uint16_t button) override;

  void Report(const TerminalMouseEvent& event);

 private:
  void TakeArrivedInput();
  void Move(int cellsRight, int cellsDown);

  std::function<void()> takeArrivedInput_;
  int x_ = kWidth / 2;
  int y_ = kHeight / 2;
  std::uint16_t buttonsDown_ = 0;
  std::uint16_t pressedSinceAsk_ = 0;
  std::array<std::uint16_t, 2> presses_{};
  std::optional<std::pair<int, int>> lastCell_;
};

// xterm mouse reporting (any motion, SGR form) on the terminal at outputFd while
// the object lives; off again at its end and on any interrupt. At the end, the
// reports still on their way in at inputFd are discarded, so that none reaches
// the shell as typed text.
class TerminalMouseReporting {
 public:
  TerminalMouseReporting(int outputFd, int inputFd, TerminalRestore& restore);
  ~TerminalMouseReporting();
  TerminalMouseReporting(const TerminalMouseReporting&) = delete;
  TerminalMouseReporting& operator=(const TerminalMouseReporting&) = delete;

 private:
  int outputFd_;
  int inputFd_;
  TerminalRestore& restore_;
};

}  // namespace korvalt
