// The clock of the Linux host.
#pragma once

#include <cstdint>

#include "host/clock.h"

namespace korvalt {

// The host's local date and time (localtime_r), a monotonic clock and nanosleep.
class SystemClock final : public Clock {
 public:
  CalendarDate Today() override;
  TimeOfDay Now() override;
  std::uint64_t Milliseconds() override;
  void Delay(unsigned milliseconds) override;
};

}  // namespace korvalt
