/*
 * Starts threads with every blockable signal blocked, and counts the processors this process may
 * run on.
 */
#include "host/quiet_thread.h"

#include <sched.h>
#include <signal.h>

namespace korvalt {

std::thread StartQuietThread(std::function<void()> body) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  // Blocked before the thread is created, because it inherits this mask; blocking inside it would
  // leave a moment for a handler to run there.
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    std::thread thread(std::move(body));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
}

unsigned UsableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? online : 1;
}

}  // namespace korvalt
