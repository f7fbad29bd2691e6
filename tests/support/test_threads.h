// Threads for tests: real threads, counted, of which the host may refuse some. From
// the RefuseFrom-th start on (1: every start) Start gives an empty handle, as a
// host under a process limit does.
#pragma once

#include <atomic>
#include <climits>

#include "host/threads.h"

namespace korvalt {

class TestThreads final : public Threads {
 public:
  explicit TestThreads(unsigned refuseFrom = UINT_MAX) : RefuseFrom(refuseFrom) {}

  std::jthread Start(std::function<void(std::stop_token)> body) override {
    if (++Asked >= RefuseFrom) return {};
    ++Started;
    return std::jthread(std::move(body));
  }

  const unsigned RefuseFrom;
  std::atomic<unsigned> Asked = 0;
  std::atomic<unsigned> Started = 0;
};

}  // namespace korvalt
