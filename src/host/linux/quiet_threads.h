// The host's threads: every signal is blocked in them, so that the program's signal
// handlers (terminal restore, removal of half-written files) always run on the
// main thread.
#pragma once

#include "host/threads.h"

namespace korvalt {

class QuietThreads final : public Threads {
 public:
  std::jthread Start(std::function<void(std::stop_token)> body) override;
  // This process's affinity, as taskset or a container's CPU set leave it.
  unsigned UsableProcessors() override;
};

}  // namespace korvalt
