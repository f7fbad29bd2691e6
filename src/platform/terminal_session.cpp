/*
 * Sets up display, keys and mouse on a terminal, with a headless display when the output is not
 * one.
 */
#include "platform/terminal_session.h"

namespace korvalt {

TerminalSession::TerminalSession(Clock& clock, int inputFd, int outputFd) : keys_(inputFd, restore_) {
  if (!isatty(outputFd)) return;
  display_.emplace(outputFd, TerminalOptionsFromEnvironment(), clock, restore_);
  keys_.SetWakeHook([this] { display_->RedrawIfResized(); });
  // Mouse events arrive through the key input, so without a terminal there no mouse is made.
  if (!keys_.OnTerminal()) return;
  mouse_.emplace([this] { keys_.TakeArrivedInput(); });
  keys_.SetMouseSink([this](const TerminalMouseEvent& event) { mouse_->Report(event); });
  reporting_.emplace(outputFd, restore_);
}

Display& TerminalSession::Out() {
  if (display_) return *display_;
  return headless_;
}

}  // namespace korvalt
