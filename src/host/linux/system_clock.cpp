/*
 * Takes the local date and time of day from the real-time clock and a millisecond count from the
 * monotonic one; a failed read or conversion goes to FailWithErrno.
 */
#include "host/linux/system_clock.h"

#include <cerrno>

#include "host/host_error.h"

namespace korvalt {

namespace {
constexpr std::string_view kClockDevice = "CLOCK$";

struct LocalNow {
  std::tm Fields{};
  long Nanoseconds = 0;
};

LocalNow LocalTimeOf(const timespec& now) {
  LocalNow result;
  if (localtime_r(&now.tv_sec, &result.Fields) == nullptr) FailWithErrno(errno, HostOperation::Read, kClockDevice);
  result.Nanoseconds = now.tv_nsec;
  return result;
}
}  // namespace

timespec SystemClock::Read(clockid_t clock) {
  timespec now{};
  if (read_(clock, &now) != 0) FailWithErrno(errno, HostOperation::Read, kClockDevice);
  return now;
}

CalendarDate SystemClock::Today() {
  std::tm t = LocalTimeOf(Read(CLOCK_REALTIME)).Fields;
  // tm_year counts from 1900 and tm_mon from 0: 95 and 11 give December 1995.
  return CalendarDate{static_cast<std::uint16_t>(t.tm_year + 1900), static_cast<std::uint16_t>(t.tm_mon + 1),
                      static_cast<std::uint16_t>(t.tm_mday)};
}

TimeOfDay SystemClock::Now() {
  LocalNow now = LocalTimeOf(Read(CLOCK_REALTIME));
  // A leap second (60) is held at 59; 987654321 ns becomes 98 hundredths.
  return TimeOfDay{static_cast<std::uint8_t>(now.Fields.tm_hour), static_cast<std::uint8_t>(now.Fields.tm_min),
                   static_cast<std::uint8_t>(now.Fields.tm_sec > 59 ? 59 : now.Fields.tm_sec),
                   static_cast<std::uint8_t>(now.Nanoseconds / 10000000)};
}

std::uint64_t SystemClock::Milliseconds() {
  // Setting the system time does not make this count jump.
  timespec now = Read(CLOCK_MONOTONIC);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

void SystemClock::Delay(unsigned milliseconds) {
  timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // When a signal interrupts the sleep, nanosleep leaves the remaining time in wait, so the next
  // pass sleeps only the rest.
  while (nanosleep(&wait, &wait) != 0) {
  }
}

}  // namespace korvalt
