#include "host/linux/quiet_threads.h"

#include <signal.h>

#include <system_error>

#include "host/linux/interrupts.h"

namespace korvalt {

std::jthread QuietThreads::Start(std::function<void(std::stop_token)> body) {
  // A fatal signal blocked while a fault raises it would end the process at once,
  // without its handler: the terminal left raw, a half-written file in place.
  sigset_t quiet;
  sigset_t previous;
  sigset_t fatal = FatalSignals();
  sigfillset(&quiet);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&fatal, signal) == 1) sigdelset(&quiet, signal);
  }
  pthread_sigmask(SIG_SETMASK, &quiet, &previous);  // the new thread inherits the mask
  std::jthread thread;
  try {
    thread = std::jthread(std::move(body));
  } catch (const std::system_error&) {
    // No thread to be had (EAGAIN under a process limit): the handle stays empty.
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

}  // namespace korvalt
