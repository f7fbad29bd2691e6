#include "host/linux/quiet_threads.h"

#include <sched.h>
#include <signal.h>

#include <system_error>

namespace korvalt {

std::jthread QuietThreads::Start(std::function<void(std::stop_token)> body) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);  // the new thread inherits the mask
  std::jthread thread;
  try {
    thread = std::jthread(std::move(body));
  } catch (const std::system_error&) {
    // No thread to be had (EAGAIN under a process limit): the handle stays empty.
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

unsigned QuietThreads::UsableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<unsigned>(CPU_COUNT(&set));
  unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? online : 1;
}

}  // namespace korvalt
