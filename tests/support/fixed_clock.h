// A clock for tests, set by hand.
#pragma once

#include <cstdint>

#include "host/clock.h"

namespace korvalt {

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
