// The clock of the Linux host.
#pragma once

#include <cstdint>
#include <ctime>

#include "host/clock.h"

namespace korvalt {

// clock_gettime, or a stand-in of a test.
using ClockReader = int (*)(clockid_t, timespec*);

// The host's local date and time (localtime_r), a monotonic clock and nanosleep. A
// clock that cannot be read, or a time that has no local date, throws RuntimeError
// at "CLOCK$" (the DOS clock device): never a made-up date.
class SystemClock final : public Clock {
 public:
  explicit SystemClock(ClockReader read = clock_gettime) : read_(read) {}
  CalendarDate Today() override;
  TimeOfDay Now() override;
  std::uint64_t Milliseconds() override;
  void Delay(unsigned milliseconds) override;

 private:
  timespec Read(clockid_t clock);

  ClockReader read_;
};

}  // namespace korvalt
