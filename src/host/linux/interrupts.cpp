#include "host/linux/interrupts.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace korvalt {

namespace {
constexpr int kPendingSlots = 32;
constexpr std::size_t kRestoreBytes = 4096;

// A slot is Free, Claimed while its path is copied in, or Ready; only Ready slots
// are removed by a handler.
enum SlotState : int { Free, Claimed, Ready };

struct PendingFile {
  std::atomic<int> State{Free};
  char Path[PATH_MAX] = {};
};

PendingFile pendingFiles[kPendingSlots];

struct TerminalRestore {
  std::atomic<bool> Active{false};
  int Fd = -1;
  bool HasModes = false;
  struct termios Modes {};
  char Bytes[kRestoreBytes] = {};
  std::size_t Length = 0;
};

TerminalRestore terminalRestore;

void RestoreTerminal() {
  TerminalRestore& t = terminalRestore;
  if (!t.Active.load()) return;
  std::size_t written = 0;
  while (written < t.Length) {
    ssize_t n = write(t.Fd, t.Bytes + written, t.Length - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  if (t.HasModes) tcsetattr(t.Fd, TCSANOW, &t.Modes);
}

void RemovePendingFiles() {
  for (PendingFile& file : pendingFiles) {
    if (file.State.load() == Ready) unlink(file.Path);
  }
}

void OnInterrupt(int signal) {
  RestoreTerminal();
  RemovePendingFiles();
  _exit(128 + signal);
}

// What each fatal signal did before: a sanitizer's report, or the default action
// (a core dump where enabled).
struct sigaction previousFatalActions[NSIG];

// Puts the earlier action back and raises again; SA_NODEFER lets it through at once.
void OnFatalSignal(int signal) {
  RestoreTerminal();
  RemovePendingFiles();
  sigaction(signal, &previousFatalActions[signal], nullptr);
  raise(signal);
}

void Install(int signal, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = InterruptSignals();
  sigaction(signal, &action, previous);
}

bool IsIgnored(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}
}  // namespace

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU,
                     SIGSYS, SIGIO}) {
    sigaddset(&set, signal);
  }
#ifdef SIGPWR
  sigaddset(&set, SIGPWR);
#endif
#ifdef SIGSTKFLT
  sigaddset(&set, SIGSTKFLT);
#endif
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

namespace {
// The signals that come from a faulting instruction or a trap, and SIGABRT.
sigset_t FatalSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) sigaddset(&set, signal);
  return set;
}
}  // namespace

void InstallInterruptHandlers() {
  Install(SIGXFSZ, SIG_IGN, 0, nullptr);  // a write past a file size limit fails instead
  // A signal the caller chose to ignore (nohup, a background job) stays ignored.
  sigset_t interrupts = InterruptSignals();
  sigset_t fatal = FatalSignals();
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&interrupts, signal) == 1 && !IsIgnored(signal)) Install(signal, OnInterrupt, 0, nullptr);
    if (sigismember(&fatal, signal) != 1) continue;
    struct sigaction previous {};
    Install(signal, OnFatalSignal, SA_NODEFER, &previous);
    if (previous.sa_handler != OnFatalSignal) previousFatalActions[signal] = previous;  // installed twice
  }
}

int RegisterPendingFile(const char* hostPath) {
  std::size_t length = std::strlen(hostPath);
  if (length >= PATH_MAX) return -1;
  for (int slot = 0; slot < kPendingSlots; ++slot) {
    int expected = Free;
    if (pendingFiles[slot].State.compare_exchange_strong(expected, Claimed)) {
      std::memcpy(pendingFiles[slot].Path, hostPath, length + 1);
      pendingFiles[slot].State.store(Ready);
      return slot;
    }
  }
  return -1;
}

void ForgetPendingFile(int slot) {
  if (slot >= 0 && slot < kPendingSlots) pendingFiles[slot].State.store(Free);
}

void SetTerminalRestore(int fd, const struct termios* modes, std::string_view bytes) {
  TerminalRestore& t = terminalRestore;
  t.Active.store(false);
  t.Fd = fd;
  t.HasModes = modes != nullptr;
  if (modes != nullptr) t.Modes = *modes;
  t.Length = bytes.size() < kRestoreBytes ? bytes.size() : kRestoreBytes;
  std::memcpy(t.Bytes, bytes.data(), t.Length);
  t.Active.store(true);
}

void ClearTerminalRestore() { terminalRestore.Active.store(false); }

InterruptsHeld::InterruptsHeld() {
  sigset_t interrupts = InterruptSignals();
  pthread_sigmask(SIG_BLOCK, &interrupts, &previous_);
}

InterruptsHeld::~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace korvalt
