// What happens when the program is interrupted: the terminal is put back and every
// file still being written under a temporary name is removed. All state lives in
// fixed static tables that the signal handlers read, so registering is
// async-signal-safe and nothing allocates at interrupt time.
#pragma once

#include <signal.h>

#include <string_view>

struct termios;

namespace korvalt {

// The interrupt signals: every catchable signal whose default action ends the
// process (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, the
// real-time signals and the rest), but for the fatal ones below and SIGXFSZ.
// Signals 32 and 33 are the C library's own (its threads' cancellation and set-id
// calls): no program may handle them, so they are left to it.
sigset_t InterruptSignals();
// Once at start: an interrupt signal restores the terminal, removes every pending
// file and _exit(128 + signal); the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, whose handler cannot return from the fault, and SIGABRT, which a
// sanitizer may report) restore the terminal and remove pending files, then
// re-raise. SIGXFSZ is ignored, so that a write past a file size limit (ulimit -f,
// LimitFSIZE=) fails with EFBIG and is reported as a write error. An interrupt
// signal that was ignored at start (nohup) stays ignored.
void InstallInterruptHandlers();

// While one lives, interrupts wait: a step that must not stop half-way runs
// whole, and an interrupt that came meanwhile is handled when it ends.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t previous_;
};
// A file being written under a temporary name: removed if an interrupt comes.
// Fixed table, async-signal-safe; returns a slot (or -1 when the table is full
// or the path is too long to keep).
int RegisterPendingFile(const char* hostPath);
void ForgetPendingFile(int slot);  // -1 is ignored
// What puts the terminal back on an interrupt: bytes written to fd, then the
// saved modes (tcsetattr), when modes is not null. Copied into static storage
// (bytes beyond its 4 KiB are dropped).
void SetTerminalRestore(int fd, const struct termios* modes, std::string_view bytes);
void ClearTerminalRestore();

}  // namespace korvalt
