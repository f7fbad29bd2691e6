// Threads for work beside the program's own thread. They are an optimisation only:
// a host may refuse one (a process limit, a test), and whoever asked then does the
// work on its own thread, with the same result.
#pragma once

#include <functional>
#include <stop_token>
#include <thread>

namespace korvalt {

class Threads {
 public:
  virtual ~Threads() = default;
  // Starts body on a new thread, given the thread's stop token; an empty handle
  // (not joinable) when no thread can be had. The handle asks the body to stop and
  // joins it when it is destroyed.
  virtual std::jthread Start(std::function<void(std::stop_token)> body) = 0;
};

}  // namespace korvalt
