// Threads of the program's own beside the one it runs on, for work that a large
// input splits into parts. A host may refuse a thread (a process limit): the
// caller then does the work itself.
#pragma once

#include <functional>
#include <memory>

namespace korvalt {

// A thread at work; destroying it waits until its work has returned.
class WorkerThread {
 public:
  virtual ~WorkerThread() = default;
};

class Threads {
 public:
  virtual ~Threads() = default;
  // How many processors the program may run on now: 1 when the host cannot tell.
  virtual unsigned FreeProcessors() = 0;
  // Runs work on a thread of its own; work must not throw. Null when the host
  // refuses a thread.
  virtual std::unique_ptr<WorkerThread> Start(std::function<void()> work) = 0;
};

}  // namespace korvalt
