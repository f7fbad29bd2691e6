// Threads for tests: the host's real ones, on as many processors as the test says,
// of which the host gives at most Allowed (then refuses, as under a process limit).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "host/linux/system_threads.h"

namespace korvalt {

class TestThreads final : public Threads {
 public:
  explicit TestThreads(unsigned processors, std::size_t allowed = ~std::size_t{0})
      : processors_(processors), allowed_(allowed) {}

  unsigned FreeProcessors() override { return processors_; }
  std::unique_ptr<WorkerThread> Start(std::function<void()> work) override {
    if (Started == allowed_) return nullptr;
    ++Started;
    return threads_.Start(std::move(work));
  }

  std::size_t Started = 0;

 private:
  SystemThreads threads_;
  unsigned processors_;
  std::size_t allowed_;
};

}  // namespace korvalt
