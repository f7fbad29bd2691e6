#include "platform/terminal_restore.h"

#include "platform/interrupts.h"

namespace korvalt {

void PublishTerminalRestore(const TerminalRestore& restore) {
  std::string bytes = restore.MouseBytes + restore.DisplayBytes;
  const termios* modes = restore.Modes ? &*restore.Modes : nullptr;
  if (bytes.empty() && modes == nullptr) {
    ClearTerminalRestore();
    return;
  }
  // The modes belong to the terminal on standard input, which is normally the
  // one on standard output as well; tcsetattr works through either descriptor.
  int fd = (!bytes.empty() && restore.OutputFd >= 0) ? restore.OutputFd : restore.ModesFd;
  SetTerminalRestore(fd, modes, bytes);
}

}  // namespace korvalt
