/*
 * Parses a wait bound, words it for reports, and counts it down against an end fixed once, so an
 * interrupted wait can resume without starting over.
 */
#include "host/linux/wait_bound.h"

#include <time.h>

#include <cerrno>
#include <charconv>

#include "host/host_error.h"

namespace korvalt {

namespace {
constexpr std::int64_t kMaxStepMs = 24 * 60 * 60 * 1000;

std::int64_t MonotonicMs() {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) FailWithErrno(errno, HostOperation::Read, "CLOCK$");
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
}  // namespace

int WaitBoundSeconds(std::string_view setting) {
  int seconds = 0;
  const char* end = setting.data() + setting.size();
  auto [stop, error] = std::from_chars(setting.data(), end, seconds);
  // Requiring stop == end rejects a tail: "90s" parses as 90 yet gives the default, as do "-5" and
  // a number too large for int.
  bool whole = !setting.empty() && error == std::errc() && stop == end && seconds >= 0;
  return whole ? seconds : kDefaultWaitSeconds;
}

std::string BoundWords(int seconds) {
  bool inMinutes = seconds >= 60 && seconds % 60 == 0;
  int count = inMinutes ? seconds / 60 : seconds;
  return std::to_string(count) + (inMinutes ? " minute" : " second") + (count == 1 ? "" : "s");
}

Deadline::Deadline(int seconds) : endMs_(MonotonicMs() + static_cast<std::int64_t>(seconds) * 1000) {}

int Deadline::RemainingMs() const {
  std::int64_t left = endMs_ - MonotonicMs();
  if (left <= 0) return 0;
  // Clamped before the cast, since 30 days is 2592000000 ms, more than a 32-bit int holds.
  return static_cast<int>(left < kMaxStepMs ? left : kMaxStepMs);
}

}  // namespace korvalt
