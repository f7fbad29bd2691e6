/*
 * Wires the host's parts together, in an order where each step uses only what already exists.
 */
#include "host/linux/system_host.h"

#include "host/linux/interrupts.h"

namespace korvalt {

SystemHost::SystemHost() : files_(ProcessFileSystem()) {
  InstallInterruptHandlers();
  terminal_.emplace(clock_);
  services_.emplace(Host{*files_, clock_, terminal_->Out(), terminal_->Keys(), terminal_->Mouse(), &threads_});
}

}  // namespace korvalt
