// The host's threads: every signal but the fatal ones is blocked in them, so that
// the program's interrupt handlers (terminal restore, removal of half-written
// files) run on the main thread, and a fault on one of them still cleans up.
#pragma once

#include "host/threads.h"

namespace korvalt {

class QuietThreads final : public Threads {
 public:
  std::jthread Start(std::function<void(std::stop_token)> body) override;
};

}  // namespace korvalt
