// The Linux threads of host/threads.h: the processors are those of the process's
// affinity (taskset, a service's CPUAffinity=), and interrupts are left to the
// program's first thread.
#pragma once

#include "host/threads.h"

namespace korvalt {

class SystemThreads final : public Threads {
 public:
  unsigned FreeProcessors() override;
  // With every interrupt signal blocked, so that the handler always runs on the
  // first thread, the one that holds the terminal and the files; a fault stays
  // the faulting thread's. Null when the system gives no thread (EAGAIN).
  std::unique_ptr<WorkerThread> Start(std::function<void()> work) override;
};

}  // namespace korvalt
