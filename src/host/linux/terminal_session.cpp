/*
 * Builds the display, keys and mouse over one shared restore_, going on to each next device only
 * while the descriptors prove to be terminals.
 */
#include "host/linux/terminal_session.h"

namespace korvalt {

TerminalSession::TerminalSession(Clock& clock, int inputFd, int outputFd)
    : outputFd_(outputFd), keys_(inputFd, restore_) {
  if (!isatty(outputFd)) return;
  display_.emplace(outputFd, TerminalOptionsFromEnvironment(), clock, restore_);
  // The callbacks keep this, which stays valid because a session can be neither copied nor moved.
  keys_.SetWakeHook([this] { display_->RedrawIfResized(); });
  if (!keys_.OnTerminal()) return;
  mouse_.emplace([this, inputFd] {
    if (!reporting_) reporting_.emplace(outputFd_, inputFd, restore_);
    keys_.TakeArrivedInput();
  });
  keys_.SetMouseSink([this](const TerminalMouseEvent& event) { mouse_->Report(event); });
}

Display& TerminalSession::Out() {
  if (display_) return *display_;
  return headless_;
}

}  // namespace korvalt
