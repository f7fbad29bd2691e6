/*
 * Counts the processors the process may use and starts workers that are joined when destroyed.
 * Start blocks the interrupts in the calling thread, creates the worker under that mask and then
 * puts the caller's mask back.
 */
#include "host/linux/system_threads.h"

#include <pthread.h>
#include <sched.h>

#include <system_error>
#include <thread>
#include <utility>

#include "host/linux/interrupts.h"

namespace korvalt {

namespace {

class JoinedThread final : public WorkerThread {
 public:
  explicit JoinedThread(std::thread thread) : thread_(std::move(thread)) {}
  // Waits for the work to end: dropping the WorkerThread blocks its owner until the work returns
  // by itself.
  ~JoinedThread() override { thread_.join(); }

 private:
  std::thread thread_;
};

// The caller's signal mask while it lives is its own with the interrupts added: a
// thread started meanwhile inherits that.
class InterruptsBlockedForNewThreads {
 public:
  InterruptsBlockedForNewThreads() {
    sigset_t interrupts = InterruptSignals();
    pthread_sigmask(SIG_BLOCK, &interrupts, &previous_);
  }
  ~InterruptsBlockedForNewThreads() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  InterruptsBlockedForNewThreads(const InterruptsBlockedForNewThreads&) = delete;
  InterruptsBlockedForNewThreads& operator=(const InterruptsBlockedForNewThreads&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

unsigned SystemThreads::FreeProcessors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Failure, such as a kernel mask wider than cpu_set_t, counts as one processor.
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  int count = CPU_COUNT(&allowed);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

std::unique_ptr<WorkerThread> SystemThreads::Start(std::function<void()> work) {
  // The caller's mask comes back on both ways out, after the thread is made.
  InterruptsBlockedForNewThreads blocked;
  try {
    return std::make_unique<JoinedThread>(std::thread(std::move(work)));
  } catch (const std::system_error&) {
    return nullptr;
  }
}

}  // namespace korvalt
