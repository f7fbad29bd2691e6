// The system date, the time of day and waiting, behind one narrow interface so that
// tests set the time by hand.
#pragma once

#include <cstdint>
#include <ctime>

namespace korvalt {

struct CalendarDate {
  std::uint16_t Year = 0;  // four digits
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
  virtual CalendarDate Today() = 0;   // local date
  virtual TimeOfDay Now() = 0;        // local time of day
  virtual std::uint64_t Milliseconds() = 0;  // monotonic, for waits and throttling
  virtual void Delay(unsigned milliseconds) = 0;
};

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

// A clock that stands still unless told otherwise; Delay only advances Milliseconds.
class FixedClock final : public Clock {
 public:
  FixedClock(CalendarDate date, TimeOfDay time) : date_(date), time_(time) {}
  CalendarDate Today() override { return date_; }
  TimeOfDay Now() override { return time_; }
  std::uint64_t Milliseconds() override { return milliseconds_; }
  void Delay(unsigned milliseconds) override { milliseconds_ += milliseconds; }

  void Set(CalendarDate date, TimeOfDay time) {
    date_ = date;
    time_ = time;
  }
  void Advance(unsigned milliseconds) { milliseconds_ += milliseconds; }

 private:
  CalendarDate date_;
  TimeOfDay time_;
  std::uint64_t milliseconds_ = 0;
};

}  // namespace korvalt
