#include "host/linux/system_threads.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>

namespace korvalt {
namespace {

// A worker runs its work with the interrupts blocked, so that they reach the
// first thread, and with the faults its own.
TEST(SystemThreads, AWorkerLeavesInterruptsToTheFirstThread) {
  SystemThreads threads;
  EXPECT_GE(threads.FreeProcessors(), 1u);
  sigset_t seen;
  sigemptyset(&seen);
  std::atomic<bool> ran = false;
  {
    auto thread = threads.Start([&] {
      pthread_sigmask(SIG_BLOCK, nullptr, &seen);
      ran = true;
    });
    ASSERT_NE(nullptr, thread);
  }  // waits for it
  ASSERT_TRUE(ran);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) EXPECT_EQ(1, sigismember(&seen, signal)) << signal;
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT}) EXPECT_EQ(0, sigismember(&seen, signal)) << signal;
  sigset_t own;
  pthread_sigmask(SIG_BLOCK, nullptr, &own);
  EXPECT_EQ(0, sigismember(&own, SIGINT)) << "the caller's mask is as it was";
}

}  // namespace
}  // namespace korvalt
