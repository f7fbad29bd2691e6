// The real host of the program: this process's file system, clock, display, keys,
// and mouse, made once by the entry point. Making it installs the interrupt
// handlers, so that an interrupted run leaves no half-written file.
#pragma once

#include <memory>
#include <optional>

#include "host/display.h"
#include "host/host.h"
#include "host/linux/host_file_system.h"
#include "host/linux/system_clock.h"
#include "host/linux/system_threads.h"
#include "host/linux/terminal_session.h"

namespace korvalt {

class SystemHost {
 public:
  SystemHost();
  SystemHost(const SystemHost&) = delete;
  SystemHost& operator=(const SystemHost&) = delete;

  Host& Services() { return *services_; }

 private:
  std::unique_ptr<HostFileSystem> files_;
  SystemClock clock_;
  SystemThreads threads_;
  // Display, keys and mouse on standard input and output; made once the interrupt
  // handlers are in place, so that an interrupt always gives the terminal back.
  std::optional<TerminalSession> terminal_;
  std::optional<Host> services_;
};

}  // namespace korvalt
