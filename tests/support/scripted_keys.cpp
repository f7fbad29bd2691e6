/*
 * QuietPolls holds back only the KeyWaiting answer: ReadKey takes the next script byte at once,
 * even while quiet polls are left.
 */
#include "support/scripted_keys.h"

#include "host/host_error.h"

namespace korvalt {

bool ScriptedKeySource::KeyWaiting() {
  if (QuietPolls > 0) {
    --QuietPolls;
    return false;
  }
  return true;
}

std::uint8_t ScriptedKeySource::ReadKey() {
  if (next_ == script_.size()) FailWithCode(DosError::kReadFault, "CON");
  return static_cast<std::uint8_t>(script_[next_++]);
}

void ScriptedKeySource::WaitForInput(unsigned) { ++Waits; }

}  // namespace korvalt
