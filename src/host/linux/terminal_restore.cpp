#include "host/linux/terminal_restore.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "host/linux/interrupts.h"

namespace korvalt {

void WriteToTerminal(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd ready{fd, POLLOUT, 0};
      if (poll(&ready, 1, 1000) <= 0) return;
    } else if (!(n < 0 && errno == EINTR)) {
      return;
    }
  }
}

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
