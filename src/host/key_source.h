// The keyboard as the PC BIOS offers it: a key-waiting test and a key read, an
// extended key arriving as 0 followed by its PC scan code.
#pragma once

#include <cstdint>

namespace korvalt {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // True when a key can be read without waiting, and also when the input has
  // ended (the read then fails with run-time error 100).
  virtual bool KeyWaiting() = 0;
  // The next byte: a character code, or 0 and then the scan code of an extended
  // key. Waits (sleeping, never spinning) until one is there. At the end of the
  // input throws RuntimeError 100 at "CON".
  virtual std::uint8_t ReadKey() = 0;
  // Sleeps until input may be there or maxMilliseconds have passed.
  virtual void WaitForInput(unsigned maxMilliseconds) = 0;
};

}  // namespace korvalt
