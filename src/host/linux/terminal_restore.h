// What puts the terminal back as the program found it, on every way out. The
// display, the mouse and the key reader each keep their part up to date here, and
// the whole goes to the interrupt handlers each time a part changes, so that an
// interrupt restores exactly what a normal exit would.
#pragma once

#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

namespace korvalt {

struct TerminalRestore {
  int OutputFd = -1;         // where the bytes go: the display's terminal
  std::string MouseBytes;    // mouse reporting off
  std::string DisplayBytes;  // colours, cursor shape and place
  int ModesFd = -1;          // the key reader's terminal and its saved modes
  std::optional<termios> Modes;
};

// Writes all of bytes to the terminal at fd, waiting while it is busy. What goes
// to a terminal is for the eye: one that has gone away stops nothing.
void WriteToTerminal(int fd, std::string_view bytes);

// Hands the current parts to the interrupt handlers (or clears them when empty).
void PublishTerminalRestore(const TerminalRestore& restore);

}  // namespace korvalt
