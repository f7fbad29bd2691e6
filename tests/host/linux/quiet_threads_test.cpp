/*
 * Checks that a thread started through QuietThreads has the interrupts blocked and the faults
 * open, that the caller's signal mask is unchanged, and that the returned handle stops and joins
 * its thread.
 */
#include "host/linux/quiet_threads.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace korvalt {
namespace {

TEST(QuietThreads, TheNewThreadTakesOnlyFatalSignalsAndTheCallersMaskStays) {
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  QuietThreads threads;
  sigset_t inThread;
  sigemptyset(&inThread);
  // With a null new set the call only reads the mask. inThread is looked at after the join, so the
  // two threads never use it at once.
  std::jthread thread = threads.Start([&](std::stop_token) { pthread_sigmask(SIG_SETMASK, nullptr, &inThread); });
  ASSERT_TRUE(thread.joinable());
  thread.join();
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGUSR1}) {
    EXPECT_TRUE(sigismember(&inThread, signal)) << signal;
  }
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    EXPECT_FALSE(sigismember(&inThread, signal)) << "a fault on the thread reaches its handler: " << signal;
  }
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  EXPECT_EQ(sigismember(&before, SIGINT), sigismember(&after, SIGINT));
  EXPECT_EQ(sigismember(&before, SIGTERM), sigismember(&after, SIGTERM));
}

TEST(QuietThreads, TheHandleStopsAndJoinsItsThread) {
  QuietThreads threads;
  bool stopped = false;
  {
    // The jthread's destructor requests the stop and then joins, so a plain bool is enough: it is
    // read after the thread has ended.
    std::jthread thread = threads.Start([&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::yield();
      stopped = true;
    });
  }
  EXPECT_TRUE(stopped);
}

}  // namespace
}  // namespace korvalt
