/*
 * Builds the real host services, without a mouse, and installs the interrupt handlers.
 */
#include "platform/system_host.h"

#include "platform/interrupts.h"

namespace korvalt {

SystemHost::SystemHost()
    : files_(ProcessFileSystem()), services_{*files_, clock_, display_, keys_, nullptr} {
  InstallInterruptHandlers();
}

}  // namespace korvalt
