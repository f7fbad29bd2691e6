// The devices of a run on this process's standard input and output: the terminal
// display when standard output is a terminal (HeadlessDisplay otherwise), the
// keys from standard input always, the emulated mouse only when both are
// terminals, its reporting on from the key reader's first ask (a bulletin run
// never has the mouse reported). Going away gives the terminal back in order:
// mouse reporting off, then colours and cursor, then the line modes.
#pragma once

#include <unistd.h>

#include <optional>

#include "host/clock.h"
#include "host/display.h"
#include "host/linux/emulated_mouse.h"
#include "host/linux/terminal_display.h"
#include "host/linux/terminal_keys.h"
#include "host/linux/terminal_restore.h"

namespace korvalt {

class TerminalSession {
 public:
  explicit TerminalSession(Clock& clock, int inputFd = STDIN_FILENO, int outputFd = STDOUT_FILENO);
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  Display& Out();
  KeySource& Keys() { return keys_; }
  MouseDriver* Mouse() { return mouse_ ? &*mouse_ : nullptr; }

 private:
  int outputFd_;
  TerminalRestore restore_;
  TerminalKeys keys_;
  HeadlessDisplay headless_;
  std::optional<TerminalDisplay> display_;
  std::optional<EmulatedMouse> mouse_;
  std::optional<TerminalMouseReporting> reporting_;
};

}  // namespace korvalt
