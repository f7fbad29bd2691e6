/*
 * Runs a program on a pseudo-terminal and mirrors what it writes into an emulated screen. Pump is
 * the one reader of the master side: it hands each chunk to both the raw output and the emulator,
 * so the screen advances only while Type, a wait or Settle is pumping. WaitForExit collects the
 * exit status and keeps it, and the destructor takes a status still below 0 to mean the child must
 * be killed and reaped.
 */
#include "e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "e2e/e2e_support.h"
#include "text/cp437.h"

namespace korvalt::testing {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The pointers lead into the strings of texts, so that vector must outlive them unchanged. The
// closing null is where execve stops reading the list.
std::vector<char*> CStrings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Never negative, because poll would take a negative timeout as a wait without end.
int MillisecondsLeft(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Uses the shell's convention: a program ended by SIGKILL (9) gives 137.
int StatusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

}  // namespace

PtySession::PtySession(const std::string& binary, const std::vector<std::string>& args,
                       const std::string& workingDirectory, const std::vector<std::string>& environment) {
  std::vector<std::string> argv{binary};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp = environment;
  std::vector<char*> argPointers = CStrings(argv);
  std::vector<char*> envPointers = CStrings(envp);

  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  child_ = forkpty(&master_, nullptr, nullptr, &size);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    if (chdir(workingDirectory.c_str()) != 0) e2e::ExitWithReason("cannot enter " + workingDirectory, 126);
    execve(binary.c_str(), argPointers.data(), envPointers.data());
    e2e::ExitWithReason("cannot run " + binary, 127);
  }
  // With O_NONBLOCK a full terminal answers a write with EAGAIN, so Type can go and read instead
  // of blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  // Once the child is reaped its pid may belong to another process, so the kill is only for a
  // child without a status.
  if (exitStatus_ < 0 && child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtySession::Type(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        // The program may itself be stuck on output nobody has read; draining it lets it come back
        // to its input.
        Pump(10);
        continue;
      }
      throw std::runtime_error("write to the pseudo-terminal failed");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

int PtySession::Pump(int waitMs) {
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, waitMs) <= 0) return 0;
  char buffer[4096];
  ssize_t got = read(master_, buffer, sizeof buffer);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
  if (got <= 0) return -1;  // EIO: the program has ended and closed the terminal
  output_.append(buffer, static_cast<std::size_t>(got));
  screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
  return static_cast<int>(got);
}

bool PtySession::WaitUntil(const std::function<bool(const VtermScreen&)>& condition, int timeoutMs) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition(screen_)) {
    if (MillisecondsLeft(deadline) == 0) return false;
    // The last output may have met the condition just before the terminal closed, hence one more
    // look at the screen.
    if (Pump(std::min(MillisecondsLeft(deadline), 20)) < 0) return condition(screen_);
  }
  return true;
}

void PtySession::Settle(int milliseconds) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
  while (MillisecondsLeft(deadline) > 0 && Pump(MillisecondsLeft(deadline)) >= 0) {
  }
}

int PtySession::WaitForExit(int timeoutMs) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  while (exitStatus_ < 0) {
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) == child_) {
      exitStatus_ = StatusOf(status);
      break;
    }
    if (MillisecondsLeft(deadline) == 0) return -1;
    Pump(std::min(MillisecondsLeft(deadline), 20));
  }
  // What the program wrote just before its end can still be waiting in the terminal; this reads on
  // until 50 ms bring nothing or the terminal is closed.
  while (Pump(50) > 0) {
  }
  return exitStatus_;
}

std::string PtySession::RowText(int row) const {
  std::string text;
  for (char32_t c : screen_.Row(row, 80)) AppendUtf8(c, text);
  return text;
}

}  // namespace korvalt::testing
