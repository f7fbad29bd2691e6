/*
 * Starts a thread with all blockable signals masked, by masking them in the caller first, since a
 * new thread inherits its creator's mask.
 */
#include "platform/quiet_thread.h"

#include <signal.h>

namespace korvalt {

std::thread StartQuietThread(std::function<void()> body) {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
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

}  // namespace korvalt
