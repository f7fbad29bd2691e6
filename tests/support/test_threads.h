// Threads for tests: real ones, on as many processors as the test says, of which
// the host gives at most Allowed (then refuses, as under a process limit).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "host/threads.h"

namespace korvalt {

class TestThreads final : public Threads {
 public:
  explicit TestThreads(unsigned processors, std::size_t allowed = ~std::size_t{0})
      : processors_(processors), allowed_(allowed) {}

  unsigned FreeProcessors() override { return processors_; }
  std::unique_ptr<WorkerThread> Start(std::function<void()> work) override {
    if (Started == allowed_) return nullptr;
    ++Started;
    return std::make_unique<Joined>(std::thread(std::move(work)));
  }

  std::size_t Started = 0;

 private:
  class Joined final : public WorkerThread {
   public:
    explicit Joined(std::thread thread) : thread_(std::move(thread)) {}
    ~Joined() override { thread_.join(); }

   private:
    std::thread thread_;
  };

  unsigned processors_;
  std::size_t allowed_;
};

}  // namespace korvalt
