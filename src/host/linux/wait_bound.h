// How long the program waits on another process before it stops with an error:
// for the directory lock that another run or setup holds, and for the writer of a
// FIFO log. The next nightly run is a day away, so the bound is minutes: long
// enough for a sysop to finish a setup or for a run over a large log on a slow
// disk, short enough that the failure still reaches the sysop (cron's mail, the
// journal) in time for a run by hand the same night.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvalt {

constexpr std::string_view kWaitSetting = "KORVALT_LOCK_WAIT";
constexpr int kDefaultWaitSeconds = 600;

// The bound in seconds that a KORVALT_LOCK_WAIT value gives: a whole number of
// seconds (0: no waiting at all); the default when it is empty or anything else.
int WaitBoundSeconds(std::string_view setting);

// The bound in the words of a report: "10 minutes", "90 seconds", "1 second".
std::string BoundWords(int seconds);

// A point in time that many seconds from now, on the monotonic clock.
class Deadline {
 public:
  explicit Deadline(int seconds);
  // Milliseconds until it, 0 once it has passed; at most a day, as poll(2) takes an int.
  int RemainingMs() const;

 private:
  std::int64_t endMs_;
};

}  // namespace korvalt
