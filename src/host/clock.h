// The system date, the time of day and waiting, behind one narrow interface so that
// tests set the time by hand.
#pragma once

#include <cstdint>

namespace korvalt {

struct CalendarDate {
  std::uint16_t Year = 0;   // four digits
  std::uint16_t Month = 0;  // 1..12
  std::uint16_t Day = 0;    // 1..31
};

struct TimeOfDay {
  std::uint8_t Hours = 0;
  std::uint8_t Minutes = 0;
  std::uint8_t Seconds = 0;
  std::uint8_t Hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate Today() = 0;          // local date
  virtual TimeOfDay Now() = 0;               // local time of day
  virtual std::uint64_t Milliseconds() = 0;  // monotonic, for waits and throttling
  virtual void Delay(unsigned milliseconds) = 0;
};

}  // namespace korvalt
